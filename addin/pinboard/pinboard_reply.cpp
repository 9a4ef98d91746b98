/*
 * Turns the bytes of a server's reply into the result for a cell. A reply that may be a packet is
 * validated as one first, and whatever does not pass goes to the JSON parser. Both paths end in a
 * result or in null, and on the way file some kinds of answer in the cache under the request, so a
 * null result leaves the cache as it was.
 */
#include "addin/pinboard/pinboard_reply.h"

#include "foundation/text/code_page.h"
#include "foundation/text/json.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

constexpr FieldId kAnswerField = 110;
constexpr FieldId kAnswerTypeField = 111;

// What the server says that its answer is, whichever way the value is stored.
constexpr int32_t kIntegerAnswer = 4;
constexpr int32_t kMoneyAnswer = 2308;

// For answer types that AnswerOfPacket does not name. An Int64 goes out as a double because an
// Excel integer has only 32 bits; beyond 2^53 it may lose its last digits.
ResultBlock AnswerByKind(const ZarnLibValue& value) {
  switch (value.Kind()) {
    case ZarnLibValueKind::Int32:
      return MakeResult(IntOper(value.AsLong()));
    case ZarnLibValueKind::Int64:
    case ZarnLibValueKind::Double:
      return NumberResult(value.AsDouble());
    default:
      return TextResult(value.GetText());
  }
}

ResultBlock AnswerOfPacket(const ZarnLibClient& packet, const PinboardRequest& request,
                           PinboardCache& cache) {
  // An error packet is well formed too, but has no answer.
  const std::optional<ZarnLibValue> value = packet.GetFieldValue(kAnswerField);
  if (!value) return nullptr;

  // The announced type goes before the storage: a value typed kIntegerAnswer is read through
  // AsInt64 even if it is stored as a double. Money is the only packet answer that is cached.
  switch (packet.GetFieldInt(kAnswerTypeField)) {
    case kIntegerAnswer:
      return NumberResult(static_cast<double>(value->AsInt64()));
    case kMoneyAnswer:
      PinboardCache_StoreNumber(cache, request, value->AsDouble());
      return NumberResult(value->AsDouble());
    default:
      return AnswerByKind(*value);
  }
}

// No more of the text than a cell can hold, so that the cache keeps no more either.
std::wstring CellTextOf(const JsonValue& text) {
  // UTF-8 needs at most three bytes for each UTF-16 unit, so the first cut leaves enough to fill a
  // cell, while a huge text is not converted whole.
  constexpr size_t kMostBytesPerUnit = 4;
  const std::string_view bytes = StringOf(text).substr(0, kMaxExcelTextLength * kMostBytesPerUnit);
  return WidenUtf8OrBytes(bytes).substr(0, kMaxExcelTextLength);
}

ResultBlock AnswerOfJsonResult(const JsonValue& result, const PinboardRequest& request,
                               PinboardCache& cache) {
  if (result.IsString()) {
    const std::wstring text = CellTextOf(result);
    PinboardCache_StoreString(cache, request, text);
    return TextResult(text);
  }
  if (result.IsNumber()) {
    // A number that is neither IsDouble nor IsInt is answered but not cached.
    if (result.IsDouble()) PinboardCache_StoreNumber(cache, request, result.GetDouble());
    if (result.IsInt()) PinboardCache_StoreInt(cache, request, result.GetInt());
    return NumberResult(result.GetDouble());
  }
  if (result.IsBool()) {
    PinboardCache_StoreInt(cache, request, result.GetBool() ? 1 : 0);
    return MakeResult(BoolOper(result.GetBool()));
  }
  // A JSON null is a valid answer and shows as an empty text. An array or object counts as a reply
  // that does not decode.
  return result.IsNull() ? TextResult("") : nullptr;
}

// {"data":{"Result":...}}
ResultBlock AnswerOfJson(std::string_view reply, const PinboardRequest& request,
                         PinboardCache& cache) {
  // Owns what `data` and `result` point into, so the answer must be made before it goes.
  JsonDocument document;
  if (!ParseJson(reply, document)) return nullptr;
  const JsonValue* const data = FindMember(document, "data");
  const JsonValue* const result = data ? FindMember(*data, "Result") : nullptr;
  return result ? AnswerOfJsonResult(*result, request, cache) : nullptr;
}

}  // namespace

ResultBlock Pinboard_ParseResponse(std::string_view reply, const PinboardRequest& request,
                                   PinboardCache& cache) {
  if (reply.size() >= kPacketHeaderSize && !reply.starts_with('{')) {
    ZarnLibClient packet;
    packet.AttachTxBuffer(AsBytes(reply), Attach::Reference);
    // A valid packet is final: without an answer field it gives null and is not tried as JSON.
    if (packet.ValidateReply()) return AnswerOfPacket(packet, request, cache);
  }
  return AnswerOfJson(reply, request, cache);
}

}  // namespace quorvanta
