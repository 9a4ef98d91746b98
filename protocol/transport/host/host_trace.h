// The TCP host: a road that the add-in never takes.
#pragma once

#include <string_view>

#include "foundation/containers/byte_reader.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/stream.h"

namespace quorvanta {

// A host's diary, "zarnclienttrace.txt" in the current directory. Until it has been opened, nothing
// is written. Any thread may call.
class HostTrace {
 public:
  void Open();

  void Write(std::string_view text);

  // The heading, then the bytes. Bytes that may hold a secret are only counted.
  void Dump(std::string_view heading, ByteSpan bytes);

  // The same under the time of day.
  void DumpWithTime(std::string_view heading, ByteSpan bytes);

 private:
  SlimLock lock_;
  Stream file_;
};

}  // namespace quorvanta
