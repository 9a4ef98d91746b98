#include "addin/config/json_readers.h"

#include <tuple>

#include "foundation/system/file.h"
#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr std::string_view kSmallestDocument = "{}";

std::string TextWithBooleansAsDigits(const JsonValue& value) {
  if (value.IsBool()) return value.GetBool() ? "1" : "0";
  return Json_ValueToString(value);
}

bool StartsWithInteger(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && IsDigit(text.front());
}

}  // namespace

bool Json_LoadFile(JsonDocument& document, const std::wstring& path) {
  const std::optional<std::string> text = ReadFileContents(path);
  if (!text || text->size() < kSmallestDocument.size()) return false;
  std::ignore = ParseJson(*text, document);
  return true;
}

int32_t Json_GetInt(const JsonValue& object, std::string_view key, int32_t fallback) {
  const JsonValue* const value = FindMember(object, key);
  if (!value) return fallback;
  if (value->IsString()) return LeadingInt(StringOf(*value));
  return value->IsNumber() || value->IsBool() ? Json_GetIntOrBool(*value) : fallback;
}

std::string Json_GetString(const JsonValue& object, std::string_view key,
                           std::string_view fallback) {
  const JsonValue* const value = FindMember(object, key);
  return value ? TextWithBooleansAsDigits(*value) : std::string(fallback);
}

std::string Json_ValueToString(const JsonValue& value) {
  if (value.IsNull()) return {};
  if (value.IsString()) return std::string(StringOf(value));
  if (value.IsDouble()) return StringPrintf("%f", value.GetDouble());
  return ToJsonText(value);
}

int Json_ValueToStrings(const JsonValue& value, std::vector<std::string>& texts) {
  if (value.IsNull() || value.IsObject()) return 0;
  if (!value.IsArray()) {
    texts.push_back(TextWithBooleansAsDigits(value));
    return 1;
  }
  int count = 0;
  for (const JsonValue& element : value.GetArray()) count += Json_ValueToStrings(element, texts);
  return count;
}

int32_t Json_GetIntOrBool(const JsonValue& value) {
  if (value.IsNumber()) return TruncatedInt(value.GetDouble());
  if (!value.IsString()) return value.IsTrue();
  const std::string_view text = StringOf(value);
  if (StartsWithInteger(text)) return LeadingInt(text);
  return EqualsNoCase(text, "yes") || EqualsNoCase(text, "y") || EqualsNoCase(text, "true");
}

int32_t Download_ContentLength(const JsonValue& description) {
  const JsonValue* const headers = FindMember(description, "headers");
  const JsonValue* const length = headers ? FindMember(*headers, "content-length") : nullptr;
  return length ? Json_GetIntOrBool(*length) : 0;
}

}  // namespace quorvanta
