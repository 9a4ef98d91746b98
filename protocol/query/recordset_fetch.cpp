// How a record set sends its query and judges the reply.
#include <algorithm>
#include <utility>

#include "foundation/system/http_connection.h"
#include "protocol/packet/packet_validity.h"
#include "protocol/query/zarn_lib_recordset.h"
#include "protocol/transport/query_exchange/area.h"

namespace quorvanta {
namespace {

// The fields of an "SQL1" request.
constexpr FieldId kOption16Field = 16;
constexpr FieldId kOption18Field = 18;
constexpr FieldId kSqlField = 19;
constexpr FieldId kRowLimitField = 20;
constexpr FieldId kOption23Field = 23;
constexpr FieldId kOption24Field = 24;
constexpr FieldId kTableField = 26;
constexpr FieldId kOption46Field = 46;
constexpr FieldId kParameterField = 51;

constexpr int32_t kOption24Value = 3;

// std::visit picks the overload for the type that a parameter holds. All go out under one field
// id, so within the request just their order and type tell them apart.
struct ParameterWriter {
  void operator()(const std::string& text) const { client.AddString(kParameterField, text); }
  void operator()(int32_t number) const { client.AddLong(kParameterField, number); }
  void operator()(int64_t number) const { client.AddInt64(kParameterField, number); }
  void operator()(double number) const { client.AddDouble(kParameterField, number); }

  ZarnLibClient& client;
};

// Whatever follows the reply packet is ignored. Empty when the packet is cut short.
ZarnPacket ReplyPacketOf(const ZarnLibClient& client) {
  ByteReader reader(client.GetRxBuffer());
  return TakePacket(reader).value_or(ZarnPacket());
}

bool AwaitsReply(const ZarnLibTransactOptions* options) {
  using Options = ZarnLibTransactOptions;
  // Without options a reply is expected; either flag alone waives it.
  return !options || !(options->flags & (Options::kNoReply | Options::kBroadcast));
}

FetchFailure JudgeReply(const ZarnLibClient& client, const ZarnLibRequestResult& result,
                        bool awaited) {
  // The order of the tests decides which cause is reported: status 500 counts as HttpStatus even
  // if the body is an error packet. A status of 0 is not judged.
  if (result.http_status != 0 && !IsHttpSuccess(result.http_status)) {
    return FetchFailure::HttpStatus;
  }
  if (result.IsError() || VerbOf(client.GetRxBuffer()) == kErrorVerb) {
    return FetchFailure::ErrorReply;
  }
  if (client.GetRxLength() == 0) {
    // No bytes are a success if no reply was due or the end of the data was seen.
    const bool missing = awaited && !client.Notes().end_of_data_seen;
    return missing ? FetchFailure::EmptyReply : FetchFailure::None;
  }
  // A packet cut short arrives here as an empty one, which has no length word and so counts as
  // damaged.
  if (!IsWellFormedPacket(ReplyPacketOf(client))) return FetchFailure::DamagedReply;
  return FetchFailure::None;
}

}  // namespace

void ZarnLibRecordset::Fetch() {
  if (settings_.no_fetch) {
    state_ = State::OnRow;
    return;
  }
  // This is what remains if memory runs out on the way.
  state_ = State::AtEnd;
  failure_ = FetchFailure::NoResponse;

  failure_ = RunQuery();
  // A query that succeeds without rows stays AtEnd with no failure, so state_ alone does not tell
  // an empty result from an error.
  if (row_count_ > 0) state_ = State::OnRow;
}

FetchFailure ZarnLibRecordset::RunQuery() {
  switch (mode_) {
    case RecordsetMode::Sql:
    case RecordsetMode::SqlWithOption24:
      return FetchSql();
    case RecordsetMode::Table:
      return FetchTable();
    case RecordsetMode::Bucket:
      return FetchBucket();
    case RecordsetMode::LocalSteps:
      return RunLocalSteps();
    case RecordsetMode::Steps:
      return FetchSteps();
  }
  return FetchFailure::NoRoad;
}

FetchFailure ZarnLibRecordset::FetchSql() {
  // Resets the client first, so the timeout and the flag have to be set after this call.
  WriteSqlRequest();
  if (settings_.receive_timeout_s > 0) {
    client_.Route().receive_timeout_s = settings_.receive_timeout_s;
  }
  client_.SetOptionFlag(settings_.option_flag);

  ZarnLibTransactOptions options{.flags = ZarnLibTransactOptions::kSqlQuery};
  options.SetPipeName(settings_.pipe_name);
  const FetchFailure failure = Send(&options);
  if (!client_.Route().proxy) area_ = QueryExchangeArea_Get();
  // An empty reply can pass as a success; CollectBlocks then finds no blocks and sets the row
  // count to 0.
  return failure == FetchFailure::None ? CollectBlocks() : failure;
}

void ZarnLibRecordset::BeginRequest(std::string_view verb) {
  client_.Reset();
  client_.Route().host = settings_.host;
  client_.Route().endpoint_id = settings_.endpoint_id;
  client_.BeginPacket(verb);
}

void ZarnLibRecordset::WriteSqlRequest() {
  BeginRequest("SQL1");
  client_.AddString(kSqlField, query_);
  // The default is -1, which a mere test for nonzero would send.
  if (settings_.row_limit > 0) client_.AddLong(kRowLimitField, settings_.row_limit);
  AddIfSet(client_, kOption16Field, settings_.option_16);
  AddIfSet(client_, kOption18Field, settings_.option_18);
  AddIfSet(client_, kOption23Field, settings_.option_23);
  if (mode_ == RecordsetMode::SqlWithOption24) client_.AddLong(kOption24Field, kOption24Value);
  AddIfSet(client_, kTableField, settings_.table_text);
  AddIfSet(client_, kOption46Field, settings_.option_46);
  for (const QueryParameter& parameter : settings_.parameters) {
    std::visit(ParameterWriter{client_}, parameter);
  }
  if (settings_.data_set) client_.AddDataSet(settings_.data_set.get());
  if (settings_.appended) client_.AppendPacket(*settings_.appended);
}

FetchFailure ZarnLibRecordset::Send(const ZarnLibTransactOptions* options) {
  // Zero from Transact leaves no reply to judge, and the status then tells a missing transport
  // from a missing response.
  if (client_.Transact(&result_, options) != 0) {
    return JudgeReply(client_, result_, AwaitsReply(options));
  }
  return result_.status == ZarnLibRequestResult::kNoTransport ? FetchFailure::NoRoad
                                                              : FetchFailure::NoResponse;
}

// Gathers the columns of the result and takes the row count from the first one alone. The blocks
// refer to the client's receive buffer, so they are good only as long as client_ keeps this reply.
FetchFailure ZarnLibRecordset::CollectBlocks() {
  size_t most_rows = 0;
  for (const ZarnField& field : FieldRange(FieldsOf(ReplyPacketOf(client_)))) {
    if (!IsEmbeddedPacket(field, ZarnLibClientDATC::kVerb)) continue;
    // Held by pointer, because a block can be neither copied nor moved.
    ZarnLibClientDATC& block = *blocks_.emplace_back(std::make_unique<ZarnLibClientDATC>());
    block.Load(field.data, Attach::Reference);
    most_rows = std::max(most_rows, block.MostRows());
  }

  // A single column may end early, but rows that no column has a value for are a lie.
  const int32_t rows = blocks_.empty() ? 0 : blocks_.front()->AnnouncedRows();
  // Each value takes at least a byte, so 500 announced rows cannot be true when the longest column
  // has 120 bytes. With columns of 40 and 300 bytes, 100 rows pass. The comparison respects the
  // sign, so a negative count passes too and becomes 0 rows below.
  if (std::cmp_greater(rows, most_rows)) {
    blocks_.clear();
    return FetchFailure::DamagedReply;
  }
  row_count_ = static_cast<size_t>(std::max(rows, 0));
  return FetchFailure::None;
}

}  // namespace quorvanta
