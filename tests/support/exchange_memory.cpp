#include "tests/support/exchange_memory.h"

#include "protocol/transport/query_exchange/ring.h"

namespace quorvanta::test {
namespace {

constexpr uint32_t kMemorySize = 0x33D7C14 + 64 + ExchangeMemory::kRingSize;
constexpr RingDirectory kDirectory{.request_ring_offset = 0x100, .reply_ring_offset = 0x10000};

KernelHandle NamedEvent(const std::wstring& name) {
  return KernelHandle(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
}

void LayOut(uint8_t* memory) {
  *reinterpret_cast<RingDirectory*>(memory) = kDirectory;
  for (const uint32_t offset :
       {kDirectory.request_ring_offset, kDirectory.reply_ring_offset, 0x33D7C14u}) {
    auto& ring = *reinterpret_cast<QueryExchangeRing*>(memory + offset);
    ring.size = ExchangeMemory::kRingSize;
    ring.whole_packets = 1;
    ring.data_offset = 64;
  }
}

}  // namespace

ExchangeMemory::ExchangeMemory(const std::wstring& name)
    : memory_(SharedMemory::OpenOrCreate(name, kMemorySize).value()),
      wake_event_(NamedEvent(name + L"Wake")),
      reply_event_(NamedEvent(name + L"Reply")),
      reply_signal_event_(NamedEvent(name + L"Signal")) {
  area.mapping_size = kMemorySize;
  area.mapping = static_cast<uint8_t*>(memory_.Data());
  area.wake_event = wake_event_.Get();
  area.reply_event = reply_event_.Get();
  area.reply_signal_event = reply_signal_event_.Get();
  if (memory_.IsNew()) LayOut(area.mapping);
}

std::optional<ExchangeMemory::Claim> ExchangeMemory::ClaimNext(uint32_t& cursor) const {
  for (;;) {
    Claim claim{.position = cursor};
    ZarnLibClient about;
    if (QueryExchangeRing_Read(cursor, claim.envelope, Requests(), 0, &about) != RingRead::Read) {
      return std::nullopt;
    }
    claim.tag = about.GetFieldInt(205);
    claim.retries = about.GetFieldInt(208);
    for (const std::string_view verb : {"QERQ", "QERM"}) {
      if (QueryExchangeRing_CompareAndSet(Requests(), claim.position, AsBytes(verb),
                                          AsBytes("QERW"), 0, StampClaimer::Yes)) {
        return claim;
      }
    }
  }
}

void ExchangeMemory::Send(const ZarnLibClient& record, uint32_t tag) const {
  QueryExchangeRing_Write(Replies(), record, tag, Milliseconds(0)).value();
  SetEvent(area.reply_event);
}

ZarnLibClient ExchangeMemory::Claim::Answer() const {
  ZarnLibClient record;
  record.BeginPacket("QERP");
  record.AddString(109, envelope.GetFieldText(109).value());
  return record;
}

void AddPiece(ZarnLibClient& record, std::string_view whole, int number, size_t offset,
              size_t length) {
  record.AddLong(130, static_cast<int32_t>(whole.size()));
  record.AddLong(132, static_cast<int32_t>(offset));
  record.AddLong(133, number);
  record.AddString(134, whole.substr(offset, length));
  record.AddLong(135, offset + length >= whole.size());
}

}  // namespace quorvanta::test
