#include "webui/routes/router.h"

#include "addin/config/config.h"
#include "addin/config/error_list.h"
#include "foundation/text/ascii.h"
#include "webui/bridge/excel_call.h"
#include "webui/routes/set_config.h"
#include "webui/routes/statistics.h"
#include "webui/routes/web_pages.h"
#include "webui/routes/wizards.h"

namespace quorvanta {
namespace {

using Answer = std::optional<WebResponse>;

constexpr std::string_view kPagePrefix = "/rr/";
constexpr std::string_view kEndOfPath = "?#&";

// A route that is read. Any other method than GET is answered without the document.
template <std::string (*ToJson)()>
Answer Document(const WebRequest& request) {
  if (request.method != WebMethod::Get) return WebResponse();
  return WebResponse{.content_type = "text/javascript", .body = ToJson()};
}

// A route that is posted to and answers with a status alone. Any other method gets no response.
template <int (*Apply)(std::string_view body)>
Answer Change(const WebRequest& request) {
  if (request.method != WebMethod::Post) return std::nullopt;
  return WebResponse{.status = Apply(request.body)};
}

// The pages post their changes as JSON. A form of another site cannot: the browser would have to
// ask first, and no such question is answered here.
bool IsJson(const WebRequest& request) {
  const std::string* const type = request.FindHeader("content-type");
  return type && EqualsNoCase(Trimmed(Before(*type, ";")), "application/json");
}

Answer SetConfig(const WebRequest& request) {
  if (request.method != WebMethod::Post) return std::nullopt;
  if (!IsJson(request)) return WebResponse{.status = kHttpBadRequest};
  return WebResponse{.status = Config_SetFromJson(request.body)};
}

Answer ExcelCall(const WebRequest& request) {
  if (request.method != WebMethod::Post) return std::nullopt;
  ExcelCallOutcome outcome = WebServer_HandleExcelCall(request.body);
  return WebResponse{.status = outcome.status, .body = std::move(outcome.reply)};
}

// It takes only POST, and has nothing to say to that.
Answer SingleServer(const WebRequest& request) {
  if (request.method == WebMethod::Post) return std::nullopt;
  return WebResponse{.status = kHttpMethodNotAllowed};
}

std::string ConfigForPage() { return Config_ToJson(WrapInData::Yes); }

struct Route {
  std::string_view path;
  Answer (*answer)(const WebRequest&);
};

constexpr Route kRoutes[] = {
    {"/excelconfig.json", Document<ConfigForPage>},
    {"/pinboardwizard.json", Document<PinboardWizard_ToJson>},
    {"/uploadwizard.json", Document<UploadWizard_ToJson>},
    {"/setconfig", SetConfig},
    {"/setpinboardwizard", Change<PinboardWizard_SetFromJson>},
    {"/excelcall", ExcelCall},
    {"/singleserver.json", SingleServer},
    {"/excelstats.json", Document<ExcelStats_ToJson>},
    {"/excelerrors.json", Document<ExcelErrors_ToJson>},
};

}  // namespace

Answer RouteRequest(const WebRequest& request) {
  const std::string_view path = Before(request.path, kEndOfPath);
  if (request.method == WebMethod::Get && StartsWithNoCase(path, kPagePrefix)) {
    return WebPages_Serve(path.substr(kPagePrefix.size()));
  }
  for (const Route& route : kRoutes) {
    if (EqualsNoCase(path, route.path)) return route.answer(request);
  }
  return WebResponse{.status = kHttpBadRequest};
}

}  // namespace quorvanta
