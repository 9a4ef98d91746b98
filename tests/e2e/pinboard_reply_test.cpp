#include "protocol/client/zarn_lib_client.h"
#include "tests/e2e/pinboard_fixture.h"

namespace quorvanta::test {
namespace {

constexpr FieldId kAnswer = 110;
constexpr FieldId kType = 111;
constexpr int32_t kInteger = 4;
constexpr int32_t kMoney = 2308;
constexpr int32_t kOther = 9;

ScriptedReply Json(const std::string& result) {
  return {.body = R"({"data":{"Result":)" + result + "}}"};
}

// A reply whose answer is a field of that wire type with those bytes.
ScriptedReply Packet(int32_t type, char wire_type, ByteSpan answer, FieldId id = kAnswer) {
  ZarnLibClient packet;
  packet.BeginPacket("PINR");
  packet.AddField(id, static_cast<FieldType>(wire_type), answer);
  packet.AddLong(kType, type);
  return {.body = std::string(AsText(packet.GetTxBuffer()))};
}

template <typename Number>
ScriptedReply NumberPacket(int32_t type, char wire_type, Number number) {
  return Packet(type, wire_type, {reinterpret_cast<const uint8_t*>(&number), sizeof number});
}

ScriptedReply CutShort(ScriptedReply reply, bool announce_length = true) {
  reply.cut_after = reply.body.size() - 1;
  reply.announce_length = announce_length;
  return reply;
}

struct ReplyCase {
  const char* what;
  ScriptedReply reply;
  CellValue answer;
  std::optional<CellValue> cached;  // Nothing when the next call asks the server again.
};

class PinboardReply : public PinboardFixture {};

TEST_F(PinboardReply, EachFormGivesItsAnswerAndIsCachedOrNot) {
  constexpr int64_t kBig = 5'000'000'000;
  const std::wstring longest(kMaxExcelTextLength, L'x');
  const std::wstring accents = L"caf\u00E9 \u20AC \U0001F6D2";
  const std::vector<ReplyCase> cases = {
      {"double", Json("12.5"), 12.5, 12.5},
      {"integer", Json("-7"), -7, -7},
      {"wide integer", Json("5000000000"), double{kBig}},
      {"true", Json("true"), true, 1},
      {"false", Json("false"), false, 0},
      {"null", Json("null"), L""},
      {"empty text", Json(R"("")"), L"", L""},
      {"UTF-8", Json("\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\x92\""), accents, accents},
      {"escapes", Json(R"("caf\u00e9 \u20ac \ud83d\uded2")"), accents, accents},
      {"bytes among UTF-8", Json("\"caf\xE9 \xE2\x82\xAC \xC3\""), L"caf\u00E9 \u20AC \u00C3",
       L"caf\u00E9 \u20AC \u00C3"},
      {"huge text", Json('"' + std::string(1'000'000, 'x') + '"'), longest, longest},
      {"blanks before JSON", {.body = "    " + Json("3").body}, 3, 3},

      {"integer packet", NumberPacket(kInteger, 'E', int32_t{-42}), -42},
      {"wide integer packet", NumberPacket(kInteger, 'e', kBig), double{kBig}},
      {"integer as a text", Packet(kInteger, 's', AsBytes("17")), 17},
      {"money packet", NumberPacket(kMoney, 'I', int64_t{125'000}), 12.5, 12.5},
      {"other integer", NumberPacket(kOther, 'E', int32_t{8}), 8},
      {"other double", NumberPacket(kOther, 'i', 0.25), 0.25},
      {"other wide integer", NumberPacket(kOther, 'e', kBig), double{kBig}},
      {"other money", NumberPacket(kOther, 'I', int64_t{-7'500}), -0.75},
      {"other text", Packet(kOther, 's', AsBytes("caf\xE9")), L"caf\u00E9"},

      {"nothing", {}, kNullError},
      {"array", Json("[1]"), kNullError},
      {"object", Json("{}"), kNullError},
      {"no result", {.body = R"({"data":[]})"}, kNullError},
      {"deep nesting", {.body = std::string(500'000, '[')}, kNullError},
      {"packet without an answer", Packet(kMoney, 's', AsBytes("No such table"), 1), kNullError},
      {"packet longer than the body", CutShort(NumberPacket(kMoney, 'i', 1.0), false), kNullError},
      {"whole JSON in a cut body", CutShort({.body = Json("1").body + "  "}), kNullError},
  };

  Open();
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Script("", c.reply, 1);
    EXPECT_EQ(Ask({c.what}), c.answer);
    EXPECT_EQ(Counter(c.what, c.answer == kNullError ? "error" : "network"), 1);

    server_.Script("", Json(R"("asked again")"), 1);
    EXPECT_EQ(Ask({c.what}), c.cached.value_or(L"asked again"));
    server_.ClearScripts();
  }
  EXPECT_THAT(web_.Errors(), testing::IsEmpty());
}

TEST_F(PinboardReply, AnAnswerOverTheCapIsNullAndListedAsSuch) {
  Open();
  server_.Script("", Json('"' + std::string(1'200'000, 'x') + '"'), 1);
  EXPECT_EQ(Ask({"long"}), std::wstring(kMaxExcelTextLength, L'x'));

  const ScriptedReply over[] = {
      Json('"' + std::string(5'000'000, 'x') + '"'),
      {.body = Json("1").body + std::string(17 << 20, ' '), .announce_length = false},
  };
  for (const ScriptedReply& reply : over) {
    server_.Script("", reply, 1);
    EXPECT_EQ(Ask({"too long"}), kNullError);
  }
  EXPECT_EQ(web_.ErrorCount("Pinboard reply larger than 4 MiB (too long)"), 2);
  EXPECT_EQ(web_.Errors().size(), 1u);
}

}  // namespace
}  // namespace quorvanta::test
