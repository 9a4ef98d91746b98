#include "foundation/text/json.h"

#include <rapidjson/memorystream.h>

#include <charconv>
#include <cmath>

#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

using rapidjson::SizeType;

template <typename Number>
bool ReadWhole(std::string_view text, Number& number) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stop == end;
}

// Passes the reader's events on to a document, limiting the depth and converting the numbers
// itself: RapidJSON's exact conversion reads outside its tables for extreme exponents.
class DocumentBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentBuilder> {
 public:
  explicit DocumentBuilder(JsonDocument& document) : document_(document) {}

  bool WentTooDeep() const { return depth_ > kMaxJsonDepth; }

  bool Null() { return document_.Null(); }
  bool Bool(bool value) { return document_.Bool(value); }
  bool String(const char* text, SizeType size, bool) { return document_.String(text, size, true); }
  bool StartObject() { return Descend() && document_.StartObject(); }
  bool StartArray() { return Descend() && document_.StartArray(); }

  bool EndObject(SizeType members) {
    --depth_;
    return document_.EndObject(members);
  }

  bool EndArray(SizeType elements) {
    --depth_;
    return document_.EndArray(elements);
  }

  bool RawNumber(const char* digits, SizeType size, bool) {
    const std::string_view text(digits, size);
    if (int64_t number; ReadWhole(text, number)) return document_.Int64(number);
    if (uint64_t number; ReadWhole(text, number)) return document_.Uint64(number);
    double number;
    return ReadWhole(text, number) && document_.Double(number);
  }

 private:
  bool Descend() { return ++depth_ <= kMaxJsonDepth; }

  JsonDocument& document_;
  int depth_ = 0;
};

}  // namespace

bool ParseJson(std::string_view text, JsonDocument& document, JsonParseFailure* failure) {
  // Windows editors put it in front of a file that was changed by hand.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const size_t skipped = TakePrefix(text, kByteOrderMark) ? kByteOrderMark.size() : 0;

  bool parsed = false;
  auto read = [&](JsonDocument& target) {
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::MemoryStream stream(text.data(), text.size());
    DocumentBuilder builder(target);
    const rapidjson::ParseResult result = rapidjson::Reader().Parse<kFlags>(stream, builder);
    parsed = !result.IsError();
    if (!parsed && failure) {
      *failure = {.offset = skipped + result.Offset(), .too_deep = builder.WentTooDeep()};
    }
    return parsed;
  };
  // A fresh document, because one that is parsed into again never gives its old memory back.
  JsonDocument fresh;
  fresh.Populate(read);
  if (parsed) document.Swap(fresh);
  return parsed;
}

const JsonValue* FindMember(const JsonValue& object, std::string_view name) {
  if (!object.IsObject()) return nullptr;
  for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
    if (StringOf(member->name) == name) return &member->value;
  }
  return nullptr;
}

void SetMember(JsonValue& object, std::string_view name, JsonValue value,
               JsonDocument::AllocatorType& pool) {
  if (const JsonValue* const member = FindMember(object, name)) {
    *const_cast<JsonValue*>(member) = value;
  } else {
    object.AddMember(JsonValue(name.data(), static_cast<SizeType>(name.size()), pool), value, pool);
  }
}

std::string ToJsonText(const JsonValue& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return {buffer.GetString(), buffer.GetSize()};
}

void JsonWriter::StartObject(std::string_view name) {
  Key(name);
  StartObject();
}

void JsonWriter::StartArray(std::string_view name) {
  Key(name);
  StartArray();
}

void JsonWriter::Key(std::string_view name) { Value(name); }

void JsonWriter::Value(std::string_view text) { writer_.String(EnsureUtf8(text)); }

void JsonWriter::Value(std::wstring_view text) { writer_.String(WideToUtf8(text)); }

void JsonWriter::Value(double number) {
  if (std::isfinite(number)) {
    writer_.Double(number);
  } else {
    writer_.Null();
  }
}

}  // namespace quorvanta
