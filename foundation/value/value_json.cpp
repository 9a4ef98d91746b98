// Values from and to JSON.
#include <cmath>

#include "foundation/text/code_page.h"
#include "foundation/text/json.h"
#include "foundation/text/string_printf.h"
#include "foundation/value/zarn_lib_value.h"

namespace quorvanta {
namespace {

// The string that stands for a date or a text.
std::string JsonString(const ZarnLibValue& value) {
  const std::optional<CalendarTime> time = value.GetTime();
  if (!time) return value.FormatText();
  return value.FormatIsoText(/*with_t=*/true) + StringPrintf(".%3.3d", time->milliseconds);
}

}  // namespace

ZarnLibValue ZarnLibValue::InitFromJson(const JsonValue& json) {
  ZarnLibValue value;
  value.FromJsonValue(json);
  return value;
}

ZarnLibValue ZarnLibValue::InitFromJsonMember(const JsonValue& object, std::string_view name) {
  ZarnLibValue value;
  value.FromJsonMember(object, name);
  return value;
}

void ZarnLibValue::FromJsonValue(const JsonValue& json) {
  if (json.IsNull()) return SetNull();
  if (json.IsDouble()) return SetDouble(json.GetDouble());
  if (json.IsInt()) return SetInt32(json.GetInt());
  if (json.IsInt64()) return SetInt64(json.GetInt64());
  if (json.IsString()) return SetText(StringOf(json));
  SetText(ToJsonText(json));
}

void ZarnLibValue::FromJsonMember(const JsonValue& object, std::string_view name) {
  const JsonValue* const member = FindMember(object, name);
  member ? FromJsonValue(*member) : SetNull();
}

JsonValue ZarnLibValue::ToJsonValue(JsonAllocator& allocator) const {
  if (IsNull()) return JsonValue();
  if (!HoldsQuantity()) return JsonValue(EnsureUtf8(JsonString(*this)), allocator);
  if (HoldsInteger() && !HoldsScaledMoney()) return JsonValue(data_.integer);
  return std::isfinite(AsDouble()) ? JsonValue(AsDouble()) : JsonValue();
}

void ZarnLibValue::WriteJson(JsonWriter& writer, std::string_view name, JsonNulls nulls) const {
  if (IsNull() && nulls == JsonNulls::Skip) return;
  if (!name.empty()) writer.Key(name);
  if (IsNull()) return writer.Value(nullptr);
  if (!HoldsQuantity()) return writer.Value(JsonString(*this));
  if (HoldsInteger() && !HoldsScaledMoney()) return writer.Value(data_.integer);
  writer.Value(AsDouble());
}

}  // namespace quorvanta
