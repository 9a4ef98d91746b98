#include "protocol/transport/host/grid.h"

#include <gmock/gmock.h>

#include "foundation/system/file.h"
#include "protocol/packet/field_values.h"
#include "protocol/transport/host/zarn_lib_host.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waiting.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

const std::string kRequest = WirePacket("DATG", "");

// The far end of one peer of a grid.
class FarPeer {
 public:
  FarPeer(ZarnLibGrid& grid, uint32_t id, bool ready = true) {
    GridPeer& peer = grid.peers.emplace_back();
    peer.id = id;
    peer.socket = OpenSocket(AF_INET, SOCK_DGRAM);
    peer.address = LoopbackIpv4(far_.port);
    peer.ready = ready;
  }

  std::string NextDatagram() {
    std::string datagram;
    EXPECT_TRUE(WaitReadable(far_.socket.Get(), kPatience) == SocketWait::Ready &&
                ReceiveSome(far_.socket.Get(), datagram, 10'000));
    return datagram;
  }

 private:
  BoundSocket far_{SOCK_DGRAM};
};

uint32_t QueryNumberOf(const std::string& datagram) {
  return FindFieldLong(FieldsOf(AsBytes(datagram)), 1);
}

size_t FreeSlots(const ZarnLibGrid& grid) {
  return std::ranges::count(grid.slots, 0u, &GridReplySlot::query_number);
}

TEST(Grid, AsksEveryPeerAndGivesEachQueryItsOwnAnswer) {
  constexpr int kQueries = 40;
  ZarnLibGrid grid{.longest_wait_for_slot = kPatience};
  FarPeer silent(grid, 7), answering(grid, 8);
  const std::jthread receiver([&] {
    for (int turn = 0; turn < kQueries; ++turn) {
      const std::string query = answering.NextDatagram();
      const uint32_t number = QueryNumberOf(query);
      EXPECT_EQ(query,
                WirePacket("QRYR", Wire("'E' 01") + WireWord(number) +
                                       Wire("'E' 02 08000000 's' 03 01000000") + query.back()));
      EXPECT_TRUE(ZarnLibGrid_DeliverReply(grid, number, uint64_t{1} << 40 | query.back()));
      EXPECT_FALSE(ZarnLibGrid_DeliverReply(grid, number, 1)) << "the first answer counts";
    }
  });
  RunOnThreads(kQueries, [&](uint8_t thread) {
    EXPECT_EQ(ZarnLibGrid_Query(grid, BytesOf(thread), kPatience), uint64_t{1} << 40 | thread);
  });
  EXPECT_EQ(FindFieldLong(FieldsOf(AsBytes(silent.NextDatagram())), 2), 7);
  EXPECT_EQ(FreeSlots(grid), ZarnLibGrid::kSlotCount);
}

TEST(Grid, FreesItsSlotOnEveryWayOut) {
  ZarnLibGrid grid{.longest_wait_for_slot = Milliseconds(50)};
  EXPECT_EQ(ZarnLibGrid_Query(grid, AsBytes(kRequest), kPatience), 0u) << "no peer";
  FarPeer peer(grid, 1);
  EXPECT_EQ(ZarnLibGrid_Query(grid, AsBytes(std::string(8001, 'x')), kPatience), 0u);
  EXPECT_EQ(ZarnLibGrid_Query(grid, AsBytes(kRequest), Milliseconds(30)), 0u);
  const std::string unanswered = peer.NextDatagram();
  EXPECT_THAT(unanswered, testing::EndsWith(kRequest));
  EXPECT_FALSE(ZarnLibGrid_DeliverReply(grid, QueryNumberOf(unanswered), 1));
  EXPECT_EQ(FreeSlots(grid), ZarnLibGrid::kSlotCount);

  for (uint32_t number = 1000; ZarnLibGrid_ClaimReplySlot(grid, number); ++number) continue;
  EXPECT_EQ(ZarnLibGrid_Query(grid, AsBytes(kRequest), kPatience), 0u) << "no slot";
  EXPECT_EQ(FreeSlots(grid), 0u);
}

TEST(Grid, AHostBroadcastsToThePeersThatAreReady) {
  ZarnLibGrid grid;
  ZarnLibHost host({.grid = &grid});
  ZarnLibClient client(&host);
  client.AttachTxBuffer(AsBytes(kRequest), Attach::Copy);
  const ZarnLibTransactOptions options{.flags = ZarnLibTransactOptions::kBroadcast};

  FarPeer unready(grid, 1, false);
  EXPECT_EQ(client.Transact(nullptr, &options), 0);
  FarPeer ready(grid, 2);
  EXPECT_EQ(client.Transact(nullptr, &options), 1);
  EXPECT_EQ(ready.NextDatagram(), kRequest);
  EXPECT_EQ(ZarnLibGrid_SendToAll(grid, AsBytes(std::string(8000, 'x'))), 1);
  EXPECT_EQ(ZarnLibGrid_SendToAll(grid, AsBytes(std::string(8001, 'x'))), 0);
}

TEST(Grid, AHostGoesOnToItsEntriesOnlyWhenNoPeerAnswers) {
  ZarnLibGrid grid;
  FarPeer peer(grid, 1);
  ZarnLibHost host({.entries = {{.file_path = "requests"}}, .grid = &grid});
  ZarnLibClient client(&host);
  client.AttachTxBuffer(AsBytes(kRequest), Attach::Copy);

  const std::jthread receiver(
      [&] { ZarnLibGrid_DeliverReply(grid, QueryNumberOf(peer.NextDatagram()), 1); });
  ZarnLibRequestResult result;
  EXPECT_EQ(client.Transact(&result), 0);
  EXPECT_FALSE(result.IsError());

  const ZarnLibTransactOptions hasty{.timeout_ms = 20};
  EXPECT_EQ(client.Transact(&result, &hasty), 1);
  EXPECT_EQ(ReadFileContents(L"requests"), kRequest);
}

}  // namespace
}  // namespace quorvanta::test
