#include "foundation/system/exception_barrier.h"

#include <exception>

#include "foundation/system/win32.h"

namespace quorvanta {

void TraceCurrentException() noexcept {
  OutputDebugStringA("Quorvanta caught an exception: ");
  try {
    throw;
  } catch (const std::exception& error) {
    OutputDebugStringA(error.what());
  } catch (...) {
    OutputDebugStringA("of an unknown type");
  }
  OutputDebugStringA("\n");
}

}  // namespace quorvanta
