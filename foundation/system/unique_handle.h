#pragma once

#include <utility>

#include "foundation/system/win32.h"

namespace quorvanta {

// Owns one handle and closes it when it goes. `Traits` gives the handle's `Type`, its `Invalid()`
// value and the way to `Close()` it.
template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  Type Get() const { return handle_; }

  // Where a function that hands its result back through a parameter may store a new handle.
  Type* Put() {
    Reset();
    return &handle_;
  }

  [[nodiscard]] Type Release() { return std::exchange(handle_, Traits::Invalid()); }

  // Keeps the thread's last error, which a caller may be about to read.
  void Reset(Type handle = Traits::Invalid()) {
    const Type old = std::exchange(handle_, handle);
    if (old == Traits::Invalid()) return;
    const DWORD error = GetLastError();
    Traits::Close(old);
    SetLastError(error);
  }

 private:
  Type handle_ = Traits::Invalid();
};

// For handles whose makers fail with null.
template <typename T, auto CloseFunction>
struct NullHandleTraits {
  using Type = T;
  static Type Invalid() { return nullptr; }
  static void Close(Type handle) { CloseFunction(handle); }
};

// For handles whose makers fail with INVALID_HANDLE_VALUE.
template <auto CloseFunction>
struct FileHandleTraits : NullHandleTraits<HANDLE, CloseFunction> {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
};

struct SocketTraits {
  using Type = SOCKET;
  static SOCKET Invalid() { return INVALID_SOCKET; }
  static void Close(SOCKET socket) { closesocket(socket); }
};

template <typename T, auto CloseFunction>
using UniqueResource = UniqueHandle<NullHandleTraits<T, CloseFunction>>;

using KernelHandle = UniqueResource<HANDLE, CloseHandle>;
using ModuleHandle = UniqueResource<HMODULE, FreeLibrary>;
using MappedView = UniqueResource<void*, UnmapViewOfFile>;
using FileHandle = UniqueHandle<FileHandleTraits<CloseHandle>>;
using FindHandle = UniqueHandle<FileHandleTraits<FindClose>>;
using SocketHandle = UniqueHandle<SocketTraits>;

}  // namespace quorvanta
