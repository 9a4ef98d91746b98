#include <gtest/gtest.h>

#include "protocol/client/client_decoder.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

ZarnLibClient ClientWith(const std::string& fields) {
  ZarnLibClient client;
  client.AttachTxBuffer(AsBytes(WirePacket("DATS", fields)), Attach::Copy);
  return client;
}

TEST(ClientDecoder, StepsOverMarkersAndStopsAtDamage) {
  const ZarnLibClient packet =
      ClientWith(Wire("'--t' 05 02 '42' '-+ROWA' 0b000000 'B' 01 07 'E' 06 09000000 's' 07 ff"));
  ZarnLibClientDecoder decoder(&packet);
  ASSERT_TRUE(decoder.NextField());
  EXPECT_EQ(decoder.GetLong(), 42);
  EXPECT_EQ(decoder.Value().GetText(), "42");
  ASSERT_TRUE(decoder.NextField());
  EXPECT_EQ(decoder.Record().GetFieldInt(1), 7);
  ASSERT_TRUE(decoder.NextField());
  EXPECT_EQ(decoder.Field().id, 6u);
  EXPECT_EQ(decoder.Record().GetTxLength(), 0u);
  EXPECT_FALSE(decoder.NextField());

  const ZarnLibClient markers = ClientWith("---");
  EXPECT_FALSE(ZarnLibClientDecoder(&markers).NextField());
  EXPECT_FALSE(ZarnLibClientDecoder(nullptr).NextField());
}

TEST(DataSet, CopiesFieldsWithTheirNames) {
  const std::string named = Wire("'*' 10000000 02 03 'qty' 01 'E' 07 2a000000");
  const std::string long_named =
      "*" + WireWord(313) + "\x82" + WireWord(300) + std::string(300, 'n') + Wire("01 'B' 08 01");
  const std::string record = Wire("'+ROWA' 0f000000 't' 03 01 'x' 'B' 01 07");
  const std::pair<std::string, std::string> cases[] = {
      {named + long_named, named + long_named},
      {Wire("'A' 02 '$E' 09 05000000"), Wire("'A' 02 '$E' 09 05000000")},
      {Wire("'-+ROWA' 08000000 '*' 07000000 02 01 'n'"), ""},
      {record, Wire("'*' 18000000 03 01 'x' 01") + record},
  };
  for (const auto& [fields, copied] : cases) {
    const ZarnLibClient source = ClientWith(fields);
    ZarnLibClient target;
    target.AddDataSet(&source);
    EXPECT_EQ(AsText(target.GetTxBuffer()), WirePacket("DATS", copied));
  }

  const ZarnLibClient source = ClientWith(named);
  ZarnLibClientDecoder decoder(&source);
  decoder.NextField();
  ZarnLibClient target = ClientWith("");
  target.CopyElements(decoder, /*as_list=*/false);
  EXPECT_EQ(AsText(target.GetTxBuffer()), WirePacket("DATS", Wire("'E' 07 2a000000")));
}

}  // namespace
}  // namespace quorvanta::test
