#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/system/clock.h"
#include "foundation/system/mac_address.h"
#include "foundation/text/ascii.h"
#include "foundation/value/system_time.h"
#include "foundation/value/wire_fields.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

constexpr size_t kShortTextLimit = 128;
constexpr size_t kByteMax = std::numeric_limits<uint8_t>::max();

uint32_t Length32(size_t length) { return static_cast<uint32_t>(length); }

uint8_t LongForm(auto first_byte) { return static_cast<uint8_t>(first_byte) | kLongFormBit; }

std::array<uint8_t, kUtcTimeFieldSize> UtcTimeField(const SYSTEMTIME& time) {
  return {LOBYTE(time.wYear),
          HIBYTE(time.wYear),
          LOBYTE(time.wMonth),
          LOBYTE(time.wDay),
          LOBYTE(time.wHour),
          LOBYTE(time.wMinute),
          LOBYTE(time.wSecond),
          LOBYTE(time.wMilliseconds),
          HIBYTE(time.wMilliseconds),
          'U',
          'T',
          'C'};
}

}  // namespace

void ZarnLibClient::Write(std::initializer_list<ByteSpan> pieces) {
  request_.Append(pieces);
  sub_packets_.Clear();

  const auto update = [this](std::optional<size_t> start, size_t word_offset) {
    if (start) request_.Patch(*start + word_offset, Length32(GetTxLength() - *start));
  };
  update(packet_start_, kVerbSize);
  update(sub_packet_start_, kVerbSize);
  update(named_list_start_, 0);
}

// Gives the offset of the verb.
size_t ZarnLibClient::WriteHeader(ByteSpan prefix, std::string_view verb) {
  std::array<uint8_t, kVerbSize> letters{};
  std::ranges::copy(verb.substr(0, kVerbSize), letters.begin());
  Write({prefix, letters, BytesOf(Length32(kPacketHeaderSize))});
  return GetTxLength() - kPacketHeaderSize;
}

void ZarnLibClient::WriteField(FieldType type, FieldId id, ByteSpan length, ByteSpan value) {
  if (options_.check_ids && HasField(id)) wrote_duplicate_id_ = true;
  if (id > kByteMax && HasLongForm(type)) {
    Write({BytesOf(LongForm(type)), BytesOf(id), length, value});
  } else {
    Write({BytesOf(type), BytesOf(static_cast<uint8_t>(id)), length, value});
  }
}

void ZarnLibClient::WriteGreeting() {
  sub_packet_start_.reset();
  request_.Append({AsBytes("ZARN")});
}

void ZarnLibClient::BeginPacket(std::string_view verb) {
  CloseAll();
  packet_start_ = WriteHeader({}, verb);
}

void ZarnLibClient::BeginSubPacket(std::string_view verb) {
  EndSubPacket();
  sub_packet_start_ = WriteHeader(BytesOf(FieldType::Packet), verb);
}

void ZarnLibClient::AppendPacket(ZarnPacket packet) {
  if (!packet.empty()) Write({BytesOf(FieldType::Packet), packet});
}

void ZarnLibClient::AppendPacket(const ZarnLibClient& other) {
  AppendPacket(other.GetTxLength() > 0 ? other.GetTxBuffer() : other.GetRxBuffer());
}

void ZarnLibClient::AddByte(FieldId id, uint8_t value) {
  WriteField(FieldType::Byte, id, {}, BytesOf(value));
}

void ZarnLibClient::AddLong(FieldId id, int32_t value) {
  WriteField(FieldType::Int32, id, {}, BytesOf(value));
}

void ZarnLibClient::AddInt64(FieldId id, int64_t value) {
  WriteField(FieldType::Int64, id, {}, BytesOf(value));
}

void ZarnLibClient::AddDouble(FieldId id, double value) {
  WriteField(FieldType::Double, id, {}, BytesOf(std::isnan(value) ? 0.0 : value));
}

void ZarnLibClient::AddGuid(FieldId id, const Guid& value) {
  WriteField(FieldType::Guid, id, {}, value);
}

void ZarnLibClient::AddFixed32(uint8_t id, const Fixed32& value) {
  WriteField(FieldType::Fixed32, id, {}, value);
}

uint32_t ZarnLibClient::AddDate(FieldId id, const SYSTEMTIME& local_time) {
  const uint32_t packed = PackLocalTime(CalendarTimeOf(local_time));
  WriteField(FieldType::PackedDate, id, {}, BytesOf(packed));
  return packed;
}

void ZarnLibClient::AddDateNow(FieldId id) { AddDate(id, LocalNow()); }

void ZarnLibClient::AddDateTime(FieldId id, const SYSTEMTIME& utc_time) {
  WriteField(FieldType::DateTime, id, {}, UtcTimeField(utc_time));
}

void ZarnLibClient::AddBytes(FieldId id, ByteSpan bytes) {
  if (options_.short_texts && bytes.size() < kShortTextLimit) {
    WriteField(FieldType::ShortText, id, BytesOf(static_cast<uint8_t>(bytes.size())), bytes);
  } else {
    WriteField(FieldType::Text, id, BytesOf(Length32(bytes.size())), bytes);
  }
}

void ZarnLibClient::AddString(FieldId id, const char* text) { AddString(id, ViewOf(text)); }

void ZarnLibClient::AddMachineId(FieldId id, bool compact) {
  std::string address = RSGeneral_GetMacAddress();
  if (compact) std::erase(address, '-');
  AddString(id, address);
}

void ZarnLibClient::AddField(FieldId id, FieldType type, ByteSpan data) {
  // The ids that stand for "no id" are negative, and keep only their low byte.
  const FieldId plain_id = static_cast<int32_t>(id) < 0 ? static_cast<uint8_t>(id) : id;
  const uint32_t length = Length32(data.size());
  switch (type) {
    case FieldType::Group:
      return Write({BytesOf(type), BytesOf(id), BytesOf(length + kGroupOverhead), data});
    case FieldType::Packet:
      return AppendPacket(data);
    case FieldType::Typed:
      return Write({BytesOf(LongForm(type)), BytesOf(length), data});
    case FieldType::NamedList:
      return Write({BytesOf(type), BytesOf(Length32(length + sizeof length)), data});
    case FieldType::Decimal:
    case FieldType::Wrapper:
    case FieldType::Marker:
      return Write({BytesOf(type), data});
    case FieldType::Text:
    case FieldType::Raw:
      return WriteField(type, plain_id, BytesOf(length), data);
    case FieldType::ShortText:
      return AddBytes(plain_id, data);
    default:
      return WriteField(type, plain_id, {}, data);
  }
}

void ZarnLibClient::BeginNamedField() {
  constexpr uint32_t kEmptyListLength = sizeof(uint32_t);
  EndNamedField();
  Write({BytesOf(FieldType::NamedList), BytesOf(kEmptyListLength)});
  named_list_start_ = GetTxLength() - kEmptyListLength;
}

void ZarnLibClient::AddNameEntry(uint8_t tag, std::string_view name) {
  if (name.size() > kByteMax || (tag & kLongFormBit)) {
    Write({BytesOf(LongForm(tag)), BytesOf(Length32(name.size())), AsBytes(name)});
  } else {
    Write({BytesOf(tag), BytesOf(static_cast<uint8_t>(name.size())), AsBytes(name)});
  }
}

void ZarnLibClient::AddValueEntry() { Write({BytesOf(kValueEntry)}); }

void AddIfSet(ZarnLibClient& client, FieldId id, int32_t value) {
  if (value != 0) client.AddLong(id, value);
}

void AddIfSet(ZarnLibClient& client, FieldId id, std::string_view text) {
  if (!text.empty()) client.AddString(id, text);
}

}  // namespace quorvanta
