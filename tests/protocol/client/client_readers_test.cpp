#include <gtest/gtest.h>

#include "foundation/system/file.h"
#include "foundation/system/stream.h"
#include "protocol/client/zarn_lib_client.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

TEST(ClientReaders, FindFieldsByIdAndOccurrence) {
  ZarnLibClient client;
  client.AdoptRxBuffer(WirePacket("PINR", Wire("'B' 09 01 't' 09 02 '42' 'E' 03 07000000")));
  EXPECT_EQ(client.GetFieldLong(9, 1), 42);
  EXPECT_EQ(client.GetFieldLong(9, 2), std::nullopt);
  EXPECT_EQ(client.CountFields(9), 2u);
  EXPECT_EQ(client.GetFieldValue(3)->AsLong(), 7);
  EXPECT_EQ(client.GetFieldText(3), Wire("07000000"));
  EXPECT_EQ(client.GetFieldText(3, /*convert=*/true), "7");

  uint8_t buffer[2] = {0, '!'};
  EXPECT_EQ(client.GetFieldBytes(9, 1, std::span(buffer, 1)), 1u);
  EXPECT_EQ(AsText(buffer), "4!");
}

TEST(ClientReaders, SearchTheRequestUntilAReplyHasFields) {
  ZarnLibClient client;
  client.BeginPacket("SQL1");
  client.AddLong(1, 5);
  client.AdoptRxBuffer(WirePacket("PINR", ""));
  EXPECT_EQ(client.GetFieldInt(1), 5);
  client.AdoptRxBuffer(WirePacket("PINR", Wire("'B' 02 06")));
  EXPECT_EQ(client.GetFieldLong(1), std::nullopt);
  EXPECT_TRUE(client.HasField(1));
  EXPECT_FALSE(client.HasField(2));
}

TEST(ClientReaders, NoPartOfAReplyPassesForTheWhole) {
  const std::string reply = WirePacket("PINR", Wire("'B' 6e 01 'B' 6f 02"));
  for (const Attach how : {Attach::Reference, Attach::Copy}) {
    for (size_t size = 1; size <= reply.size(); ++size) {
      ZarnLibClient client;
      client.AttachTxBuffer(AsBytes(reply).first(size), how);
      EXPECT_EQ(client.GetTxLength(), size);
      EXPECT_EQ(client.ValidateReply(), size == reply.size());
      EXPECT_EQ(client.GetFieldLong(111).has_value(), size == reply.size());
    }
  }
}

// At this count, a walk from the start for every packet would outlast the test's time limit.
TEST(ClientReaders, ExtractEmbeddedPacketsInOneWalk) {
  constexpr int kCount = 200'000;
  std::string fields;
  for (int n = 0; n < kCount; ++n) fields += "+" + WirePacket("DATC", "E\x07" + WireWord(n));
  ZarnLibClient client;
  client.AdoptRxBuffer(WirePacket("ARAY", "+" + WirePacket("COLD", Wire("'B' 07 63")) + fields));

  ZarnLibClient part;
  const auto number_in = [&](std::string_view verb, size_t n) {
    return client.AttachTxBuffer(verb, n, part, Attach::Reference) ? part.GetFieldInt(7) : -1;
  };
  for (int n = 0; n < kCount; ++n) ASSERT_EQ(number_in("DATC", n), n);
  EXPECT_EQ(number_in("DATC", kCount), -1);
  EXPECT_EQ(number_in("DATC", 5), 5);
  EXPECT_EQ(number_in("", 0), 99);
  EXPECT_EQ(number_in("", 5), 4);

  client.AdoptRxBuffer(WirePacket("ARAY", Wire("'A' 01")));
  EXPECT_EQ(number_in("", 0), -1);
}

TEST(ClientReaders, DecodeAStatusBlock) {
  ZarnLibRequestResult result;
  ZarnLibClient::DecodeStatus(result, AsBytes(Wire("'B' 01 05 'B' 04 09 't' 02 01 '6' 'B' 03 07")));
  EXPECT_EQ(std::tuple(result.status, result.error_code, result.detail_code), std::tuple(5, 6, 7));
  EXPECT_TRUE(result.IsError());
  result.Clear();
  EXPECT_FALSE(result.IsError());
}

TEST(ClientReaders, ReadNoMoreThanAFileHolds) {
  const std::string first = WirePacket("DATS", std::string(100'000, 'A'));
  const std::string lying = Wire("'DATS' f0ffffff 'B' 01 01");
  ASSERT_TRUE(ReplaceFileContents(L"packets", first + lying));
  const Stream file = OpenStream("packets", "rb");

  ZarnLibClient client;
  client.ReadFromFile(file.get());
  EXPECT_TRUE(AsText(client.GetTxBuffer()) == first);
  client.ReadFromFile(file.get());
  EXPECT_EQ(AsText(client.GetTxBuffer()), lying);
  EXPECT_FALSE(client.ValidateReply());
  client.ReadFromFile(file.get());
  EXPECT_EQ(client.GetTxLength(), 0u);
}

TEST(ClientReaders, SpellOutANamedList) {
  const std::string list = Wire("'*' 0e000000 02 01 'n' 01 't' 07 03 'abc'");
  ZarnLibClient meta;
  ZarnLibDecoder_CopyNamedList(FindField(AsBytes(list), 7).value(), meta);
  EXPECT_EQ(AsText(meta.GetTxBuffer()),
            WirePacket("META", Wire("'t' 02 01 'n' c5 00010000 07000000 's' 01 03000000 'abc'")));
}

}  // namespace
}  // namespace quorvanta::test
