/*
 * Points five kernel32 imports of the add-in at hooks that wait first and then call the real
 * function. Create and Move judge by path, Write and Flush by handle, so Create records the
 * handles that it opens in `files_` and Close removes them. The slowed operations pass through
 * TakeTime, and no hook holds `lock_` while it calls the system.
 */
#include "tests/support/slow_folder.h"

#include "tests/support/addin_imports.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {

SlowFolder& SlowFolder::The() {
  static Immortal<SlowFolder> slow;
  return *slow;
}

SlowFolder& SlowFolder::Install(const std::wstring& folder) {
  SlowFolder& slow = The();
  {
    const ExclusiveLock setting(slow.lock_);
    slow.folder_ = folder;
  }
  // The initializer of a static runs once, so a later Install only changes the folder.
  static const bool redirected = [] {
    RedirectAddinImport(L"kernel32.dll", "CreateFileW", reinterpret_cast<void*>(Create));
    RedirectAddinImport(L"kernel32.dll", "WriteFile", reinterpret_cast<void*>(Write));
    RedirectAddinImport(L"kernel32.dll", "FlushFileBuffers", reinterpret_cast<void*>(Flush));
    RedirectAddinImport(L"kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(Move));
    RedirectAddinImport(L"kernel32.dll", "CloseHandle", reinterpret_cast<void*>(Close));
    return true;
  }();
  (void)redirected;
  return slow;
}

void SlowFolder::Delay(Milliseconds delay) {
  const ExclusiveLock setting(lock_);
  delay_ = delay;
}

void SlowFolder::Hold() {
  const ExclusiveLock setting(lock_);
  holding_ = true;
}

void SlowFolder::Release() {
  const ExclusiveLock setting(lock_);
  holding_ = false;
  released_.WakeAll();
}

int SlowFolder::Waiting() {
  const SharedLock reading(lock_);
  return waiting_;
}

int SlowFolder::Begun() {
  const SharedLock reading(lock_);
  return begun_;
}

// Compares the start of the path without regard to case. The path must be longer than the folder,
// which leaves out the folder itself, and an empty folder matches nothing.
bool SlowFolder::IsInside(const wchar_t* path) {
  const SharedLock reading(lock_);
  const std::wstring_view whole(path ? path : L"");
  return !folder_.empty() && whole.size() > folder_.size() &&
         CompareStringOrdinal(whole.data(), static_cast<int>(folder_.size()), folder_.data(),
                              static_cast<int>(folder_.size()), /*bIgnoreCase=*/TRUE) == CSTR_EQUAL;
}

bool SlowFolder::IsSlow(HANDLE file) {
  const SharedLock reading(lock_);
  return files_.contains(file);
}

void SlowFolder::TakeTime() {
  Milliseconds delay;
  {
    // The delay is copied under the lock but slept without it, so that other threads can go on
    // counting, writing or changing the settings.
    const ExclusiveLock counting(lock_);
    ++begun_;
    ++waiting_;
    delay = delay_;
  }
  SleepFor(delay);
  const ExclusiveLock waiting(lock_);
  // A timeout only starts another wait, so a held operation stays until Release. One that was
  // still sleeping when Hold came is caught here too.
  while (!released_.WaitFor(waiting, kPatience, [this] { return !holding_; })) {
  }
  --waiting_;
}

HANDLE WINAPI SlowFolder::Create(const wchar_t* path, DWORD access, DWORD share,
                                 SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                                 HANDLE template_file) {
  SlowFolder& slow = The();
  const bool slowed = (access & GENERIC_WRITE) != 0 && slow.IsInside(path);
  if (slowed) slow.TakeTime();
  const HANDLE file = CreateFileW(path, access, share, security, disposition, flags, template_file);
  if (slowed && file != INVALID_HANDLE_VALUE) {
    // Recorded before the add-in gets the handle, so that its first write is already slow.
    const ExclusiveLock adding(slow.lock_);
    slow.files_.insert(file);
  }
  return file;
}

BOOL WINAPI SlowFolder::Write(HANDLE file, const void* bytes, DWORD size, DWORD* written,
                              OVERLAPPED* overlapped) {
  if (SlowFolder& slow = The(); slow.IsSlow(file)) slow.TakeTime();
  return WriteFile(file, bytes, size, written, overlapped);
}

BOOL WINAPI SlowFolder::Flush(HANDLE file) {
  if (SlowFolder& slow = The(); slow.IsSlow(file)) slow.TakeTime();
  return FlushFileBuffers(file);
}

BOOL WINAPI SlowFolder::Move(const wchar_t* from, const wchar_t* to, DWORD flags) {
  if (SlowFolder& slow = The(); slow.IsInside(to)) slow.TakeTime();
  return MoveFileExW(from, to, flags);
}

BOOL WINAPI SlowFolder::Close(HANDLE handle) {
  SlowFolder& slow = The();
  if (slow.IsSlow(handle)) {
    // The handle must go from the set before it is closed: Windows may give the same value to the
    // next file at once, which would then be taken for a slow one.
    const ExclusiveLock removing(slow.lock_);
    slow.files_.erase(handle);
  }
  return CloseHandle(handle);
}

}  // namespace quorvanta::test
