// Another program that has files of the data folder open, as synchronisers and scanners do.
//
//   file_holder hold EVENT MILLISECONDS PATH...   opens each file without sharing and, once the
//                                                 named event is set, closes them after so long;
//                                                 never for 0
//   file_holder draft DRAFT FILE EVENT            writes DRAFT as a save does, stops halfway until
//                                                 the named event is set, then renames DRAFT over
//                                                 FILE

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/system/unique_handle.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"

using namespace quorvanta;

namespace {

FileHandle OpenWithoutSharing(const char* path, DWORD access, DWORD disposition) {
  return FileHandle(
      CreateFileW(AnsiToWide(path).c_str(), access, 0, nullptr, disposition, 0, nullptr));
}

bool Write(const FileHandle& file, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

KernelHandle OpenNamedEvent(const char* name) {
  return KernelHandle(OpenEventW(SYNCHRONIZE, FALSE, AnsiToWide(name).c_str()));
}

// The test looks at the file now and then to see whether it is held yet, and has it open then.
FileHandle OpenWhenShared(const char* path) {
  constexpr int kAttempts = 500;
  for (int attempt = 1;; ++attempt) {
    FileHandle file = OpenWithoutSharing(path, GENERIC_READ, OPEN_EXISTING);
    if (file || GetLastError() != ERROR_SHARING_VIOLATION || attempt == kAttempts) return file;
    Sleep(10);
  }
}

int Hold(const char* event_name, int milliseconds, std::span<char*> paths) {
  const KernelHandle go = OpenNamedEvent(event_name);
  std::vector<FileHandle> held;
  for (const char* path : paths) {
    held.push_back(OpenWhenShared(path));
    if (!held.back()) return 1;
  }
  if (milliseconds == 0) Sleep(INFINITE);
  if (!go || WaitForSingleObject(go.Get(), INFINITE) != WAIT_OBJECT_0) return 2;
  Sleep(static_cast<DWORD>(milliseconds));
  return 0;
}

int WriteDraft(const char* draft, const char* file, const char* event_name) {
  const KernelHandle go = OpenNamedEvent(event_name);
  if (!go) return 1;
  {
    const FileHandle written = OpenWithoutSharing(draft, GENERIC_WRITE, CREATE_ALWAYS);
    // Written long ago, as far as its times tell: only its being open protects it.
    const FILETIME long_ago{.dwLowDateTime = 0, .dwHighDateTime = 0x01D0'0000};
    if (!written || !Write(written, R"({"written":)") ||
        !SetFileTime(written.Get(), nullptr, nullptr, &long_ago) ||
        WaitForSingleObject(go.Get(), INFINITE) != WAIT_OBJECT_0 || !Write(written, "1}") ||
        !FlushFileBuffers(written.Get())) {
      return 2;
    }
  }
  return MoveFileExW(AnsiToWide(draft).c_str(), AnsiToWide(file).c_str(), MOVEFILE_REPLACE_EXISTING)
             ? 0
             : 3;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> arguments(argv + 1, argc - 1);
  if (arguments.size() >= 4 && std::string_view(arguments[0]) == "hold") {
    return Hold(arguments[1], LeadingInt(arguments[2]), arguments.subspan(3));
  }
  if (arguments.size() == 4 && std::string_view(arguments[0]) == "draft") {
    return WriteDraft(arguments[1], arguments[2], arguments[3]);
  }
  return 2;
}
