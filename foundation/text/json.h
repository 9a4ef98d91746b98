// The one way in to RapidJSON: a parser that is safe on foreign text, and a writer that always
// gives valid UTF-8.
#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/text/json_fwd.h"

// Asking a value for a kind that it does not have must not end the user's Excel.
#define RAPIDJSON_ASSERT(holds) ((holds) ? void() : throw std::logic_error("JSON misuse: " #holds))
#define RAPIDJSON_HAS_STDSTRING 1

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace quorvanta {

using JsonDocument = rapidjson::Document;

// Deeper texts are refused, so code may recurse over any document that was parsed here.
inline constexpr int kMaxJsonDepth = 256;

// Why a text did not parse.
struct JsonParseFailure {
  size_t offset = 0;      // Of the byte at which reading stopped, counted from the text's start.
  bool too_deep = false;  // Nested deeper than kMaxJsonDepth; otherwise the text is not JSON there.
};

// Parses without recursion and rounds numbers correctly. False leaves the document as it was, and
// says why in `failure` when one is given.
[[nodiscard]] bool ParseJson(std::string_view text, JsonDocument& document,
                             JsonParseFailure* failure = nullptr);

// Null when `object` is not an object or has no such member.
const JsonValue* FindMember(const JsonValue& object, std::string_view name);

// Replaces the value of a member of `object`, or appends the member.
void SetMember(JsonValue& object, std::string_view name, JsonValue value,
               JsonDocument::AllocatorType& pool);

// The bytes of a value that is a string.
inline std::string_view StringOf(const JsonValue& value) {
  return {value.GetString(), value.GetStringLength()};
}

// The value as compact JSON, its strings byte for byte.
std::string ToJsonText(const JsonValue& value);

// Writes compact JSON. Names and texts may be UTF-8 or ANSI (see EnsureUtf8).
class JsonWriter {
 public:
  JsonWriter() : writer_(buffer_) {}

  void StartObject() { writer_.StartObject(); }
  void StartArray() { writer_.StartArray(); }
  void EndObject() { writer_.EndObject(); }
  void EndArray() { writer_.EndArray(); }

  // The same as members of the open object.
  void StartObject(std::string_view name);
  void StartArray(std::string_view name);

  void Key(std::string_view name);

  void Value(std::nullptr_t) { writer_.Null(); }
  void Value(std::string_view text);
  void Value(const char* text) { Value(std::string_view(text)); }
  void Value(std::wstring_view text);
  void Value(double number);  // Null for what JSON has no number for.

  template <std::integral Integer>
  void Value(Integer number) {
    if constexpr (std::same_as<Integer, bool>) {
      writer_.Bool(number);
    } else if constexpr (std::is_signed_v<Integer>) {
      writer_.Int64(number);
    } else {
      writer_.Uint64(number);
    }
  }

  template <typename T>
  void Member(std::string_view name, const T& value) {
    Key(name);
    Value(value);
  }

  // What has been written so far.
  std::string Text() const { return {buffer_.GetString(), buffer_.GetSize()}; }

 private:
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

}  // namespace quorvanta
