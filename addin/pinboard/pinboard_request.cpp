#include "addin/pinboard/pinboard_request.h"

#include "addin/excel/xloper_text.h"
#include "foundation/text/url_coding.h"

namespace quorvanta {
namespace {

void AppendToUrl(std::string& url, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  url.append("&").append(name).append("=");
  Url_PercentEncode(url, value);
}

}  // namespace

std::array<std::string_view, kQueryTextCount> TextsOf(const PinboardQuery& query) {
  const auto& [p1, p2, p3, p4, p5, p6] = query.parameters;
  return {query.name, p1, p2, p3, p4, p5, p6, query.row, query.column};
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
