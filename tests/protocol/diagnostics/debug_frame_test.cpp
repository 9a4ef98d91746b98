#include "protocol/diagnostics/debug_frame.h"

#include <gmock/gmock.h>

#include <deque>
#include <optional>

#include "foundation/system/module.h"
#include "foundation/text/rstring.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/diagnostics/flow_record.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

std::string TagsOfThisThread() {
  std::string tags;
  ForEachDebugFramePacket(
      10, [&](const ZarnLibClient& packet) { tags += VerbOf(packet.GetTxBuffer()); });
  return tags;
}

TEST(DebugFrame, EachThreadHasOneChainForAllModulesWhateverTheOrderOfLeaving) {
  const RSDebugFrame outer("OUTR");
  std::optional<RSDebugFrame> middle(std::in_place, "MIDL");
  const RSDebugFrame inner("INNR");
  middle.reset();
  test::RunOnThreads(1, [](int) { EXPECT_EQ(TagsOfThisThread(), ""); });

  FindExport<void(void (*)())>(LoadLibraryW(L"sibling_module.dll"), "InsideSiblingFrame")(
      [] { EXPECT_EQ(TagsOfThisThread(), "SIBLINNROUTR"); });
  EXPECT_EQ(TagsOfThisThread(), "INNROUTR");
}

TEST(DebugFrame, ShowsItsVariablesAsTheyAreAtTheTime) {
  int32_t port = 1;
  const double share = 0.5;
  const RString sql("select 1");
  const char unterminated[] = {'h', 'o', 's', 't', '!'};
  ZarnLibValue value;
  value.SetText(std::string(300, 'v'));
  ZarnLibClient request;
  request.BeginPacket("SQL1");

  RSDebugFrame frame("DBUG", std::string(40, 'n'), "void Work()");
  frame.SetExtraWriter([](uint64_t id, ZarnLibClient& to, int n) { to.AddLong(id, n); }, 9);
  const RSDebugVariable watched[] = {
      {frame, 1, "Port", &port},
      {frame, 2, nullptr, &share},
      {frame, 3, "Sql", &sql},
      {frame, 4, "Value", &value},
      {frame, 0, nullptr, &request},
      {frame, {.field_id = 5, .type = DebugWatch::Type::CText, .value = unterminated, .size = 4}},
      {frame,
       {.field_id = 6,
        .type = DebugWatch::Type::Computed,
        .getter = [](const DebugWatch&, ZarnLibValue& result) { result.SetInt32(66); }}}};
  { const RSDebugVariable gone(frame, 7, "Gone", &port); }
  port = 443;

  ZarnLibClient packet, embedded;
  RSDebugFrame::Serialise(&frame, packet, 12);
  const std::pair<FieldId, std::string> texts[] = {
      {80, std::string(31, 'n')}, {82, "void Work()"}, {1, "443"}, {3, "select 1"},
      {4, std::string(199, 'v')}, {5, "host"},         {6, "66"},  {9, "12"}};
  for (const auto& [id, text] : texts) EXPECT_EQ(packet.GetFieldText(id, true), text) << id;
  EXPECT_EQ(packet.GetFieldValue(2).value().AsDouble(), 0.5);
  EXPECT_TRUE(packet.AttachTxBuffer("SQL1", 0, embedded, Attach::Reference));
  EXPECT_TRUE(packet.HasField(81) && !packet.HasField(7));
  EXPECT_THAT(std::string(AsText(packet.GetTxBuffer())), testing::HasSubstr("Port"));

  RSDebugFrame::Serialise(nullptr, packet, 0);
  EXPECT_EQ(packet.GetTxLength(), 0u);
}

TEST(DebugFrame, AVariableTooManyIsReportedAndNotWatched) {
  const int32_t number = 0;
  RSDebugFrame frame("DBUG");
  std::deque<RSDebugVariable> variables;
  for (uint32_t id = 1; id <= 33; ++id) variables.emplace_back(frame, id, nullptr, &number);

  ZarnLibClient packet;
  RSDebugFrame::Serialise(&frame, packet, 0);
  EXPECT_TRUE(packet.HasField(1) && packet.HasField(32) && !packet.HasField(33));
  EXPECT_EQ(RSFlow_FindRecord(998170206, 0, FlowErrorType::None).count, 1);
}

}  // namespace
}  // namespace quorvanta
