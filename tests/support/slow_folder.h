#pragma once

#include <set>
#include <string>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/clock.h"
#include "foundation/system/immortal.h"
#include "foundation/system/win32.h"

namespace quorvanta::test {

// Takes the place of the disk under one folder for the loaded add-in, as a roaming profile on a
// slow file server would: each creation of a file for writing, each write, flush and rename there
// takes as long as the test says, or waits until the test lets it go. The test's own calls, and the
// add-in's other files, are not touched. There is one for the process. Any thread may call it.
class SlowFolder {
 public:
  // From now on the loaded add-in's files under `folder` are slow.
  static SlowFolder& Install(const std::wstring& folder);

  // Each operation takes so long from now on.
  void Delay(Milliseconds delay);

  // Each operation waits from now on until Release.
  void Hold();
  void Release();

  // Those that are waiting now, and all that have begun so far.
  int Waiting();
  int Begun();

 private:
  friend class Immortal<SlowFolder>;

  SlowFolder() = default;
  static SlowFolder& The();
  static HANDLE WINAPI Create(const wchar_t* path, DWORD access, DWORD share,
                              SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                              HANDLE template_file);
  static BOOL WINAPI Write(HANDLE file, const void* bytes, DWORD size, DWORD* written,
                           OVERLAPPED* overlapped);
  static BOOL WINAPI Flush(HANDLE file);
  static BOOL WINAPI Move(const wchar_t* from, const wchar_t* to, DWORD flags);
  static BOOL WINAPI Close(HANDLE handle);

  bool IsInside(const wchar_t* path);
  bool IsSlow(HANDLE file);
  void TakeTime();

  SlimLock lock_;  // Guards all below.
  Condition released_;
  std::wstring folder_;
  std::set<HANDLE> files_;  // Opened for writing under the folder.
  Milliseconds delay_{};
  bool holding_ = false;
  int waiting_ = 0;
  int begun_ = 0;
};

}  // namespace quorvanta::test
