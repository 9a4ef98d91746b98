// Bytes as they travel in a URL.
#pragma once

#include <string>
#include <string_view>

namespace quorvanta {

// Appends the text as a value in a query: all but letters, digits and "-_.~" becomes like "%2f".
void Url_PercentEncode(std::string& out, std::string_view text);

// '+' gives a space, "%41" the byte 0x41 and "%%" a '%'. A '%' before anything else stands for
// itself, and ends the text when it is too near the end for two digits.
std::string UrlDecoded(std::string_view text);

}  // namespace quorvanta
