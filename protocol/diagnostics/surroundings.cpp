#include "protocol/diagnostics/surroundings.h"

#include <cstdio>

#include "foundation/system/file.h"
#include "foundation/system/win32.h"

namespace quorvanta {

int RSStdio_RaiseMaxFiles() {
  constexpr int kWantedStreams = 4096;
  const int limit = _getmaxstdio();
  return limit < kWantedStreams ? _setmaxstdio(kWantedStreams) : limit;
}

uint32_t RSStack_Remaining() {
  MEMORY_BASIC_INFORMATION region{};
  if (!VirtualQuery(&region, &region, sizeof region)) return 0;
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&region) -
                               reinterpret_cast<uintptr_t>(region.AllocationBase));
}

bool RSGeneral_LocalInstallExists() {
  static const bool exists = FileExists(L"C:\\Quorvanta\\Server");
  return exists;
}

}  // namespace quorvanta
