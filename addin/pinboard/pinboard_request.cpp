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
