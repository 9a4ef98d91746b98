/*
 * Derives a hash, an exact key and a URL from a request's query. The hash and the key take in the
 * column, which the URL leaves out, so queries that differ only there send the same GET but have
 * different keys.
 */
#include "addin/pinboard/pinboard_request.h"

#include <numeric>

#include "addin/excel/xloper_text.h"
#include "foundation/text/url_coding.h"

namespace quorvanta {
namespace {

constexpr char kKeySeparator = '|';
constexpr char kKeyEscape = '\\';
constexpr size_t kUsualKeyLength = 64;

// Bytes count as signed whatever the compiler's char is: 0xE9 adds -23, modulo 2^32. Order does
// not matter, so "ab" and "ba" have one sum.
uint32_t SumOfSignedBytes(std::string_view text) {
  return std::accumulate(text.begin(), text.end(), uint32_t{0},
                         [](uint32_t sum, int8_t byte) { return sum + byte; });
}

// Unescaped, the parameters "a|b", "c" and "a", "b|c" would get each other's key.
void AppendToKey(std::pmr::string& key, std::string_view text) {
  for (const char byte : text) {
    // The escape is escaped too, or a text that ends in one would swallow the separator after it.
    if (byte == kKeySeparator || byte == kKeyEscape) key += kKeyEscape;
    key += byte;
  }
  key += kKeySeparator;
}

void AppendToUrl(std::string& url, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  url.append("&").append(name).append("=");
  Url_PercentEncode(url, value);
}

}  // namespace

uint32_t PinboardRequest_Hash(const PinboardRequest& request) {
  const PinboardQuery& query = request.query;
  // The name fills the upper half: "A" alone gives (1 + 65) << 16 = 4325376, and a parameter "B"
  // adds 66.
  uint32_t hash = (static_cast<uint32_t>(query.name.size()) + SumOfSignedBytes(query.name)) << 16;
  for (const std::string_view parameter : query.parameters) hash += SumOfSignedBytes(parameter);
  hash += SumOfSignedBytes(query.row) + SumOfSignedBytes(query.column);
  return hash == 0 ? 1 : hash;
}

std::pmr::string PinboardRequest_Key(const PinboardRequest& request,
                                     std::pmr::memory_resource* memory) {
  std::pmr::string key(memory);
  key.reserve(kUsualKeyLength);
  ForEachText(request.query, [&key](std::string_view text) { AppendToKey(key, text); });
  // Drops the separator after the column. Even a query of empty texts has appended some, so the
  // key is not empty here.
  key.pop_back();
  return key;
}

std::wstring PinboardRequest_BuildUrl(const PinboardRequest& request) {
  const PinboardQuery& query = request.query;
  std::string url = "/OpenApi/Pinboard?name=";
  Url_PercentEncode(url, query.name);
  for (size_t i = 0; i < query.parameters.size(); ++i) {
    AppendToUrl(url, kParameterNames[i], query.parameters[i]);
  }
  AppendToUrl(url, "row", query.row);
  return Str_ToWide(url);
}

}  // namespace quorvanta
