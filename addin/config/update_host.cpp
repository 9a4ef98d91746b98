#include "addin/config/update_host.h"

#include "addin/config/addin_context.h"
#include "foundation/system/download.h"
#include "foundation/system/http_connection.h"

namespace quorvanta {

std::optional<std::string> DownloadFromUpdateHost(std::string_view path) {
  const std::string host = TheAddinContext().update_source.Get().host;
  if (host.empty()) return std::nullopt;
  Download download = RSGeneral_DownloadURL_Direct("https://" + host + std::string(path));
  if (!IsHttpSuccess(download.status) || download.body.empty()) return std::nullopt;
  return std::move(download.body);
}

}  // namespace quorvanta
