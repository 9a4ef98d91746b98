#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "protocol/client/zarn_lib_client.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

constexpr SYSTEMTIME kTime{2024, 3, 6, 2, 14, 5, 9, 500};

std::string_view RequestOf(const ZarnLibClient& client) { return AsText(client.GetTxBuffer()); }

TEST(ClientWriters, WriteTheBytesOfTheFormat) {
  using Client = ZarnLibClient;
  const std::string long_text(128, 'x');
  const std::string long_name(256, 'n');
  const struct {
    std::function<void(Client&)> write;
    std::string fields;
  } cases[] = {
      {[](Client&) {}, ""},
      {[](Client& c) { c.AddByte(1, 200); }, "'B' 01 c8"},
      {[](Client& c) { c.AddLong(255, -2); }, "'E' ff feffffff"},
      {[](Client& c) { c.AddLong(300, 5); }, "c5 2c010000 05000000"},
      {[](Client& c) { c.AddInt64(1, 1LL << 32); }, "'e' 01 0000000001000000"},
      {[](Client& c) { c.AddDouble(4, 1.5); }, "'i' 04 000000000000f83f"},
      {[](Client& c) { c.AddDouble(4, NAN); }, "'i' 04 0000000000000000"},
      {[](Client& c) { c.AddGuid(256, {7}); }, "d1 00010000 07" + std::string(30, '0')},
      {[](Client& c) { c.AddFixed32(1, {7}); }, "'8' 01 07" + std::string(62, '0')},
      {[](Client& c) { c.AddDate(1, kTime); }, "'.' 01 49e1c44c"},
      {[](Client& c) { c.AddDateTime(1, kTime); }, "'y' 01 e807 03020e0509 f401 'UTC' 000000"},
      {[](Client& c) { c.AddString(3, static_cast<const char*>(nullptr)); }, "'t' 03 00"},
      {[&](Client& c) { c.AddString(3, long_text.substr(1)); },
       "'t' 03 7f '" + long_text.substr(1) + "'"},
      {[&](Client& c) { c.AddString(3, long_text); }, "'s' 03 80000000 '" + long_text + "'"},
      {[](Client& c) {
         c.Options().short_texts = false;
         c.AddString(300, "hi");
       },
       "f3 2c010000 02000000 'hi'"},
      {[](Client& c) { c.AddField(5, FieldType::Group, AsBytes("A1")); },
       "'!' 05000000 0a000000 'A1'"},
      {[](Client& c) { c.AddField(kWrappedFieldId, FieldType::Text, AsBytes("a")); },
       "'s' fd 01000000 'a'"},
      {[](Client& c) {
         c.AddNamedLong(7, "abc", 42);
         c.AddByte(1, 1);
       },
       "'*' 10000000 02 03 'abc' 01 'E' 07 2a000000 'B' 01 01"},
      {[&](Client& c) { c.AddNamedString(7, long_name, "v"); },
       "'*' 0e010000 82 00010000 '" + long_name + "' 01 't' 07 01 'v'"},
      {[](Client& c) {
         c.Options().plain = true;
         c.AddNamedLong(7, "abc", 42);
       },
       "'E' 07 2a000000"},
      {[](Client& c) {
         c.BeginSubPacket("NONE");
         c.BeginSubPacket("STEP");
         c.AddByte(1, 1);
         c.EndSubPacket();
         c.AddByte(2, 2);
       },
       "'+NONE' 08000000 '+STEP' 0b000000 'B' 01 01 'B' 02 02"},
  };
  for (const auto& each : cases) {
    Client client;
    client.BeginPacket("SQL1");
    each.write(client);
    EXPECT_EQ(RequestOf(client), WirePacket("SQL1", Wire(each.fields))) << each.fields;
  }
}

TEST(ClientWriters, OpenLengthWordsSurviveGrowth) {
  ZarnLibClient client;
  client.WriteGreeting();
  client.BeginPacket("STEM");
  client.BeginSubPacket("STEP");
  std::string fields;
  for (int count = 0; count < 20'000; ++count) {
    client.AddLong(1, count);
    fields += "E\x01" + WireWord(count);
  }
  EXPECT_TRUE(RequestOf(client) == "ZARN" + WirePacket("STEM", "+" + WirePacket("STEP", fields)));
}

TEST(ClientWriters, APacketMayEmbedItself) {
  ZarnLibClient client;
  client.BeginPacket("DATS");
  std::string fields;
  for (int round = 0; round < 14; ++round) {
    client.AppendPacket(client);
    fields += "+" + WirePacket("DATS", fields);
  }
  EXPECT_TRUE(RequestOf(client) == WirePacket("DATS", fields));
}

TEST(ClientWriters, LeaveAnAttachedPacketAsItIs) {
  const std::string attached = Wire("'DATS' 0b000000 'B' 01 01 'rest'");
  ZarnLibClient client;
  client.AttachTxBuffer(AsBytes(attached), Attach::Reference);
  EXPECT_EQ(RequestOf(client).data(), attached.data());
  client.AddByte(2, 2);
  EXPECT_EQ(RequestOf(client), Wire("'DATS' 0e000000 'B' 01 01 'B' 02 02"));
  EXPECT_EQ(attached, Wire("'DATS' 0b000000 'B' 01 01 'rest'"));
}

TEST(ClientWriters, NoticeADuplicateIdWhenAsked) {
  ZarnLibClient client;
  client.Options().check_ids = true;
  client.BeginPacket("DATS");
  client.AddLong(1, 1);
  client.AddNamedLong(2, "two", 2);
  EXPECT_FALSE(client.WroteDuplicateId());
  client.AddString(2, "again");
  EXPECT_TRUE(client.WroteDuplicateId());
}

TEST(ClientWriters, KeepTheRequestWhenMemoryCannotBeHad) {
  ZarnLibClient client;
  client.BeginPacket("DATS");
  EXPECT_THROW(client.Reserve(size_t{1} << 50, /*slack=*/true), std::bad_alloc);
  client.AddByte(1, 1);
  EXPECT_EQ(RequestOf(client), WirePacket("DATS", Wire("'B' 01 01")));
}

TEST(PacketBuffer, GrowsByHalfUpToALimit) {
  const struct {
    size_t capacity, need, grown;
  } cases[] = {{0, 399, PacketBuffer::kInlineSize},
               {0, 500, 8692},
               {100'000, 100'001, 150'001},
               {40'000'000, 40'000'001, 53'100'001}};
  for (const auto& each : cases) {
    PacketBuffer buffer;
    buffer.Reserve(each.capacity, /*slack=*/false);
    buffer.Reserve(each.need, /*slack=*/true);
    EXPECT_EQ(buffer.Capacity(), each.grown);
  }
}

}  // namespace
}  // namespace quorvanta::test
