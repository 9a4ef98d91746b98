#include <gmock/gmock.h>

#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/ring.h"
#include "tests/support/waiting.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

class ExchangeRing : public testing::Test {
 protected:
  static constexpr uint32_t kSize = 256;

  ExchangeRing() { Empty(0); }

  void Empty(uint32_t position) {
    header_.write_offset = header_.window_start = position;
    header_.size = kSize;
    header_.whole_packets = 1;
    header_.data_offset = 64;
  }

  RingView Ring() { return RingView::At(memory_, 0).value(); }

  std::optional<uint32_t> Write(const std::string& packet, uint32_t tag = 0) {
    ZarnLibClient client;
    client.AttachTxBuffer(AsBytes(packet), Attach::Reference);
    return QueryExchangeRing_Write(Ring(), client, tag, Milliseconds(0));
  }

  RingRead Read(uint32_t& cursor, uint32_t tag = 0) {
    return QueryExchangeRing_Read(cursor, read_, Ring(), tag);
  }

  std::string_view LastRead() const { return AsText(read_.GetTxBuffer()); }
  void Poke(uint32_t at, uint32_t word) { QueryExchangeRing_CopyBytes(Ring(), at, BytesOf(word)); }

  alignas(8) std::array<uint8_t, 64 + kSize> memory_{};
  QueryExchangeRing& header_ = *reinterpret_cast<QueryExchangeRing*>(memory_.data());
  ZarnLibClient read_;
  const std::string packet_ = WirePacket("QERQ", Wire("'A' 01 'B' 02 03"));  // A record of 56.
};

TEST_F(ExchangeRing, LaysARecordOutAsItsPeersExpect) {
  ASSERT_EQ(Write(packet_, 0x77), 0u);
  std::string memory(AsText(memory_));
  EXPECT_EQ(memory.substr(8, 36), Wire("0000000000000000 38000000 38000000 01000000 00000000"
                                       "00010000 01000000 24000000"));
  EXPECT_EQ(memory.substr(64, 12),
            Wire("38000060") + WireWord(GetCurrentProcessId()) + WireWord(GetCurrentThreadId()));
  EXPECT_EQ(memory.substr(80, 40), Wire("00000000 77000000 00000000 00000000 00000000") + packet_ +
                                       Wire("000000 38000000"));
}

TEST_F(ExchangeRing, CarriesARecordWhereverTheEndCutsIt) {
  // The positions themselves run over here too.
  for (uint32_t start = -56u; start != 0; ++start) {
    for (const bool whole : {true, false}) {
      Empty(start);
      header_.whole_packets = whole;
      ASSERT_EQ(Write(packet_), start);
      uint32_t cursor = start;
      ASSERT_EQ(Read(cursor), RingRead::Read) << start;
      EXPECT_EQ(LastRead(), whole ? packet_ : "DATS" + packet_.substr(4));
      EXPECT_EQ(Read(cursor), RingRead::Empty);
    }
  }
  EXPECT_EQ(header_.wraps, 56u + 48u);
}

TEST_F(ExchangeRing, RefusesARecordOfThreeQuarters) {
  EXPECT_FALSE(Write(WirePacket("BULK", std::string(141, 'x'))));
  EXPECT_TRUE(Write(WirePacket("BULK", std::string(140, 'x'))));
}

TEST_F(ExchangeRing, TellsAReaderWhyItGetsNothing) {
  uint32_t cursor = 0;
  Write(packet_, 7);
  Write(packet_, 0);
  EXPECT_EQ(Read(cursor, 8), RingRead::Skipped);
  EXPECT_EQ(Read(cursor, 8), RingRead::Read);

  const std::pair<uint32_t, RingRead> length_words[] = {
      {0xE0000038, RingRead::Busy},          {0, RingRead::OutsideWindow},
      {0x60000028, RingRead::OutsideWindow}, {0x60000034, RingRead::OutsideWindow},
      {0x0FFFFFFC, RingRead::OutsideWindow}, {0x60000038, RingRead::Read}};
  for (const auto& [word, expected] : length_words) {
    Poke(0, word);
    EXPECT_EQ(Read(cursor = 0), expected) << std::hex << word;
  }

  EXPECT_EQ(Read(cursor = 168), RingRead::OutsideWindow);
  for (int more = 0; more < 3; ++more) Write(packet_);
  EXPECT_EQ(Read(cursor = 0), RingRead::OutsideWindow);
  EXPECT_EQ(Read(cursor = 56), RingRead::Read);
}

TEST_F(ExchangeRing, IsNotUsedWhenItsHeaderPointsOutsideTheMemory) {
  const std::pair<uint32_t, uint32_t> sizes_and_offsets[] = {
      {0, 64}, {200, 64}, {512, 64}, {256, 68}, {256, 0}, {256, 0xFFFFFF00}};
  for (const auto& [size, offset] : sizes_and_offsets) {
    header_.size = size;
    header_.data_offset = offset;
    EXPECT_FALSE(RingView::At(memory_, 0)) << size << " " << offset;
  }
  EXPECT_FALSE(RingView::At(memory_, memory_.size() - 8));
}

TEST_F(ExchangeRing, GivesUpNoMoreThanItMustWhenItStaysFull) {
  for (const bool dead_writers : {true, false}) {
    Empty(0);
    for (int count = 0; count < 4; ++count) Write(packet_);
    header_.window_start = 0;
    if (dead_writers) {
      Poke(0, 0xE0000038);
      Poke(112, 0xE0000038);
    }
    ASSERT_EQ(Write(packet_), 224u);
    EXPECT_EQ(header_.window_start, dead_writers ? 112u : 280u);
  }
}

TEST_F(ExchangeRing, TakesTheLockOfAProcessThatIsGone) {
  header_.lock_word = {0x7FFFFFFC, 1};
  EXPECT_TRUE(Write(packet_));
}

TEST_F(ExchangeRing, ClaimsAndRequeuesARecordWhoseVerbIsCutInTwo) {
  Empty(kSize - 38);
  const uint32_t position = Write(packet_).value();
  const auto change = [&](std::string_view from, uint32_t offset) {
    return QueryExchangeRing_CompareAndSet(Ring(), position, AsBytes(from), AsBytes("QERS"), offset,
                                           StampClaimer::Yes);
  };
  EXPECT_FALSE(change("QERW", 0));
  EXPECT_FALSE(change(Wire("38000000"), 16)) << "that is the trailer";
  ASSERT_TRUE(change("QERQ", 0));
  ASSERT_TRUE(QueryExchangeRing_DescribeAt(Ring(), position, read_));
  EXPECT_EQ(read_.GetFieldLong(206), GetCurrentProcessId());
  EXPECT_EQ(read_.GetFieldLong(113), 13);
  EXPECT_EQ(read_.GetFieldLong(123), 1);
  EXPECT_EQ(read_.GetFieldText(124), Wire("'QERS' 0d000000"));

  for (int count = 0; count < 256; ++count) QueryExchangeRing_Requeue(Ring(), position);
  ASSERT_TRUE(QueryExchangeRing_DescribeAt(Ring(), position, read_));
  EXPECT_EQ(read_.GetFieldLong(206), 0);
  EXPECT_EQ(read_.GetFieldLong(208), 255);
  ASSERT_TRUE(QueryExchangeRing_Peek(Ring(), position, read_));
  EXPECT_EQ(LastRead(), packet_);
}

TEST_F(ExchangeRing, NeverHandsAReaderARecordThatWasOverwrittenMeanwhile) {
  constexpr int kEnough = 20'000;
  std::atomic<int> read = 0, torn = 0;
  const TickTime end = TickClock::now() + std::chrono::seconds(2);
  RunOnThreads(3, [&](int thread) {
    uint32_t cursor = 0;
    for (char letter = 0; read == 0 || (read < kEnough && TickClock::now() < end); ++letter) {
      if (thread > 0) {
        Write(std::string(84, letter));
      } else if (const RingRead result = Read(cursor); result == RingRead::Read) {
        ++read;
        torn += LastRead() != std::string(84, LastRead()[0]);
      } else if (result == RingRead::OutsideWindow) {
        cursor = header_.write_offset - 2 * 124;
      }
    }
  });
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace quorvanta::test
