// The query exchange: a road that the add-in never takes.
// Packets that are too large for a ring travel in files. Whoever reads such a file deletes it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/containers/byte_reader.h"
#include "foundation/system/clock.h"

namespace quorvanta {

class ZarnLibClient;

// Writes a request to a new file under the current directory, and gives its full path.
std::optional<std::wstring> WriteSpillFile(ByteSpan request);

struct FileRetries {
  int tries = 1;
  Milliseconds pause{};
  uint32_t flow_id = 0;  // Under which the first failures are reported, if any.
};

// A client whose request is the file's packet. Null when the file does not come to hold a whole
// one; it is then left alone.
std::unique_ptr<ZarnLibClient> TakePacketFile(std::string_view path, const FileRetries& retries);

}  // namespace quorvanta
