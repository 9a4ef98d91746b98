#pragma once

#include <concepts>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/system/global_memory.h"
#include "foundation/system/win32.h"
#include "foundation/value/zarn_lib_value.h"
#include "protocol/client/flow_markers.h"
#include "protocol/client/packet_buffer.h"
#include "protocol/client/request_result.h"
#include "protocol/client/transact_options.h"
#include "protocol/packet/field_walker.h"
#include "protocol/packet/sub_packet_index.h"
#include "protocol/schema/column_def.h"

namespace quorvanta {

class ZarnLibClient;
class ZarnLibClientDecoder;
class ZarnLibHost;
struct QueryExchangeArea;
struct ZarnLibProxy;

inline void* ZarnLib_GlobalAlloc(size_t size) { return RSGlobalAlloc(size); }
inline void ZarnLib_GlobalFree(void* block) { RSGlobalFree(block); }

// Bytes that are referred to must stay as they are for as long as the client reads them.
enum class Attach { Reference, Copy };

// Where a client's requests go. None of the records is owned.
struct ClientRoute {
  const ZarnLibProxy* proxy = nullptr;
  ZarnLibHost* host = nullptr;
  QueryExchangeArea* area = nullptr;
  uint32_t endpoint_id = 0;
  std::optional<Fixed32> routing_words;  // For the query exchange, in place of the options' own.
  std::string application_name;
  int32_t receive_timeout_s = -1;  // Negative is the limit of the host.
  bool trace = false;
};

// How a client writes its fields.
struct WriterOptions {
  bool short_texts = true;  // A text below 128 bytes gets a length of one byte.
  bool plain = false;       // The named writers leave the name out.
  bool check_ids = false;   // Notice an id that is written twice. Costs a walk per field.
};

// What the roads have learnt besides the reply itself.
struct ExchangeNotes {
  bool timed_out = false;
  bool no_connection = false;
  bool array_reply = false;
  bool end_of_data_seen = false;
  int32_t array_count = 0;
  std::optional<Guid> end_of_data_id;
  ColumnList columns;  // From the "COLD" records of an array reply.
  std::unique_ptr<ZarnLibClient> handed_over_reply;
  FlowMarkers markers;
};

// One exchange with a data server: the request ("Tx"), which is built here, and the reply ("Rx").
// The request is a whole packet after every call, so a client also serves to build or read a packet
// that is never sent. Views of its bytes last until it is next changed. Belongs to one thread.
class ZarnLibClient {
 public:
  ZarnLibClient() = default;
  explicit ZarnLibClient(ZarnLibHost* host) : route_{.host = host} {}

  // Makes ready for the next request. Keeps the route, the options and the memory.
  void Reset();

  // Empties the reply, and the notes that were taken from it.
  void ForgetReply();

  ClientRoute& Route() { return route_; }
  const ClientRoute& Route() const { return route_; }
  WriterOptions& Options() { return options_; }
  ExchangeNotes& Notes() { return notes_; }
  const ExchangeNotes& Notes() const { return notes_; }

  void SetOptionFlag(bool on) { option_flag_ = on; }
  bool TimedOut() const { return notes_.timed_out; }
  bool WroteDuplicateId() const { return wrote_duplicate_id_; }

  // The buffers.
  ByteSpan GetTxBuffer() const { return request_.Bytes(); }
  ByteSpan GetRxBuffer() const { return reply_.Bytes(); }
  size_t GetTxLength() const { return GetTxBuffer().size(); }
  size_t GetRxLength() const { return GetRxBuffer().size(); }

  // Makes `packet` the request; a copy also resets the client. A reference ends where the packet's
  // length word says, but never beyond the bytes given: such a packet fails ValidateReply.
  void AttachTxBuffer(ZarnPacket packet, Attach how);
  void AttachRxBuffer(ZarnPacket packet, Attach how);
  void AdoptRxBuffer(std::string packet);
  void Reserve(size_t need, bool slack) { request_.Reserve(need, slack); }

  // For a road that receives in pieces: room behind the reply, and how much of it was filled.
  std::span<uint8_t> GrowRxBuffer(size_t need);
  void CommitRxBytes(size_t filled);

  // Resets, and takes the next packet of an open file as the request, as far as the file has it.
  void ReadFromFile(std::FILE* file);

  // The structure of the request. A packet begins behind whatever has been written.
  void WriteGreeting();
  void BeginPacket(std::string_view verb);
  void BeginSubPacket(std::string_view verb);
  void EndSubPacket() { sub_packet_start_.reset(); }
  void AppendPacket(ZarnPacket packet);
  void AppendPacket(const ZarnLibClient& other);  // Its request, or else its reply.
  void AddRaw(ByteSpan bytes) { Write({bytes}); }

  // Field writers.
  void AddByte(FieldId id, uint8_t value);
  void AddLong(FieldId id, int32_t value);
  void AddInt64(FieldId id, int64_t value);
  void AddDouble(FieldId id, double value);  // NaN is written as 0.
  void AddGuid(FieldId id, const Guid& value);
  void AddFixed32(uint8_t id, const Fixed32& value);
  uint32_t AddDate(FieldId id, const SYSTEMTIME& local_time);  // Gives the word that it wrote.
  void AddDateNow(FieldId id);
  void AddDateTime(FieldId id, const SYSTEMTIME& utc_time);
  void AddBytes(FieldId id, ByteSpan bytes);
  void AddString(FieldId id, std::string_view text) { AddBytes(id, AsBytes(text)); }
  void AddString(FieldId id, const char* text);  // May be null.
  void AddMachineId(FieldId id, bool compact);   // The hardware address; compact has no dashes.

  // Any field, from its data as the walker reports it.
  void AddField(FieldId id, FieldType type, ByteSpan data);

  // The same fields, each in a named list of its own.
  void AddNamedLong(FieldId id, std::string_view name, int32_t value);
  void AddNamedDouble(FieldId id, std::string_view name, double value);
  void AddNamedDateTime(FieldId id, std::string_view name, const SYSTEMTIME& utc_time);
  void AddNamedBytes(FieldId id, std::string_view name, ByteSpan bytes);
  void AddNamedString(FieldId id, std::string_view name, std::string_view text);
  void AddNamedString(FieldId id, std::string_view name, const char* text);

  // A named list, entry by entry. Each value entry is followed by one field.
  void BeginNamedField();
  void AddNameEntry(uint8_t tag, std::string_view name);
  void AddValueEntry();
  void EndNamedField() { named_list_start_.reset(); }

  // Copies the fields of another client's request, if one is given. An empty request first becomes
  // a data set.
  void AddDataSet(const ZarnLibClient* other);

  // Copies the decoder's field: alone, or in a named list with the other fields of its record.
  void CopyElements(const ZarnLibClientDecoder& decoder, bool as_list);

  // Replaces the finished request by its "SCRB" form. That hides it from a glance, and no more.
  // Does nothing without a key, or to less than a packet.
  void Scramble(uint16_t key_number, ByteSpan key);

  // Sends the request by the first road that is open, and leaves the reply for the caller to judge.
  // 0 when there was no road or no answer; through a proxy the HTTP status; otherwise 1. An `area`
  // becomes that of the route.
  int Transact(ZarnLibRequestResult* result = nullptr,
               const ZarnLibTransactOptions* options = nullptr, QueryExchangeArea* area = nullptr);

  // True when the *request* is empty or well formed. To check a reply, attach it as a request.
  bool ValidateReply() const;

  // Whether the *request* has that field.
  bool HasField(FieldId id) const;

  // What the readers search: the fields of the reply, or of the request when the reply has none.
  ByteSpan SearchArea() const;

  // Field readers. They see the top level only; `n` counts the fields with that id from 0.
  std::optional<ZarnField> GetFieldRaw(FieldId id, size_t n = 0) const;
  std::optional<int32_t> GetFieldLong(FieldId id, size_t n = 0) const;
  int32_t GetFieldInt(FieldId id, size_t n = 0) const { return GetFieldLong(id, n).value_or(0); }
  std::optional<ZarnLibValue> GetFieldValue(FieldId id, size_t n = 0) const;
  size_t CountFields(FieldId id) const;

  // Copies as much as fits, and tells how much that was.
  std::optional<size_t> GetFieldBytes(FieldId id, size_t n, std::span<uint8_t> buffer) const;

  // The field's bytes; with `convert`, a field that is no text gives the text form of its value.
  std::optional<std::string> GetFieldTextAt(FieldId id, size_t n, bool convert = false) const;
  std::optional<std::string> GetFieldText(FieldId id, bool convert = false) const {
    return GetFieldTextAt(id, 0, convert);
  }

  // Makes the n-th embedded packet with that verb (any, when it is empty) the request of `other`.
  // False when there is none. Asking for all packets of one verb costs one walk.
  bool AttachTxBuffer(std::string_view verb, size_t n, ZarnLibClient& other, Attach how) const;

  // Reads the fields of a "ZAER" block.
  static void DecodeStatus(ZarnLibRequestResult& result, ByteSpan fields);

  // The request as text for people to read: see packet_text.h.
  std::string ToXml() const;
  std::string ToJson(bool raw = false) const;

 private:
  // Appends to the request and brings the length words of all that is open up to date.
  void Write(std::initializer_list<ByteSpan> pieces);
  size_t WriteHeader(ByteSpan prefix, std::string_view verb);
  void WriteField(FieldType type, FieldId id, ByteSpan length, ByteSpan value);
  void WriteNamed(std::string_view name, std::invocable auto write_field);
  void CloseAll();
  void ContinueAttachedPacket();

  PacketBuffer request_;
  PacketBuffer reply_;

  // Offsets into the request of what is open.
  std::optional<size_t> packet_start_;
  std::optional<size_t> sub_packet_start_;
  std::optional<size_t> named_list_start_;

  mutable SubPacketIndex sub_packets_;  // Of the search area.

  ClientRoute route_;
  WriterOptions options_;
  ExchangeNotes notes_;
  bool option_flag_ = false;
  bool wrote_duplicate_id_ = false;
};

// Write the field unless its value is 0 or empty.
void AddIfSet(ZarnLibClient& client, FieldId id, int32_t value);
void AddIfSet(ZarnLibClient& client, FieldId id, std::string_view text);

// Resets `meta` and spells out in it, as a "META" packet, the named list that `field` came from.
void ZarnLibDecoder_CopyNamedList(const ZarnField& field, ZarnLibClient& meta);

}  // namespace quorvanta
