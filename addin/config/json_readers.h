// Forgiving readers for JSON that people edit by hand: a value of another kind is converted where
// that makes sense. An integer beyond 32 bits reads as the nearest one within them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/json.h"

namespace quorvanta {

// False when the file cannot be read or is shorter than "{}". True says nothing of its text: one
// that does not parse leaves the document as it was.
bool Json_LoadFile(JsonDocument& document, const std::wstring& path);

// A member of `object`. Booleans are 1 and 0, and a text is the number that it begins with.
int32_t Json_GetInt(const JsonValue& object, std::string_view key, int32_t fallback);

// A member of `object`. Booleans are "1" and "0"; all else is as in Json_ValueToString.
std::string Json_GetString(const JsonValue& object, std::string_view key,
                           std::string_view fallback = {});

// A text as it is, null as the empty text, a fraction with six decimals, all else as JSON.
std::string Json_ValueToString(const JsonValue& value);

// Appends the text of a value, or of every element of an array, and tells how many there were.
// Null and objects have none.
int Json_ValueToStrings(const JsonValue& value, std::vector<std::string>& texts);

// Reads "yes", "y" and "true" as 1, and what is neither a number nor a Boolean as 0.
int32_t Json_GetIntOrBool(const JsonValue& value);

// The length that the response description of a download announces, or 0.
int32_t Download_ContentLength(const JsonValue& description);

}  // namespace quorvanta
