// C streams, for logs and reports that are written a line at a time.
#pragma once

#include <share.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace quorvanta {

struct StreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// Like fopen. Others may read and write the file meanwhile.
inline Stream OpenStream(const std::string& path, const char* mode) {
  return Stream(_fsopen(path.c_str(), mode, _SH_DENYNO));
}

inline void WriteText(std::FILE* stream, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace quorvanta
