#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvanta {

// A file of the update web host, by its path from the root. Nothing when no host is set, the
// download fails or the file is empty. Blocks; any thread may call it.
std::optional<std::string> DownloadFromUpdateHost(std::string_view path);

}  // namespace quorvanta
