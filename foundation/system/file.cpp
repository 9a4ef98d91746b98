#include "foundation/system/file.h"

#include <algorithm>

#include "foundation/system/clock.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta {
namespace {

constexpr DWORD kChunkSize = 64 * 1024;
constexpr int kRenameAttempts = 10;
constexpr Milliseconds kRenamePause{20};

bool WriteToDisk(const std::wstring& path, std::string_view bytes) {
  const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  while (!bytes.empty()) {
    const auto size = static_cast<DWORD>(std::min<size_t>(bytes.size(), kChunkSize));
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), size, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return FlushFileBuffers(file.Get());
}

// A reader or a virus scanner that has either file open blocks the rename for a moment.
bool RenameOver(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = GetLastError();
    const bool in_use = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!in_use || attempt == kRenameAttempts) return false;
    SleepFor(kRenamePause);
  }
}

}  // namespace

std::optional<std::string> ReadFileContents(const std::wstring& path) {
  const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  for (DWORD read = kChunkSize; read != 0;) {
    const size_t held = bytes.size();
    bytes.resize(held + kChunkSize);
    if (!ReadFile(file.Get(), bytes.data() + held, kChunkSize, &read, nullptr)) return std::nullopt;
    bytes.resize(held + read);
  }
  return bytes;
}

bool ReplaceFileContents(const std::wstring& path, std::string_view bytes) {
  // No two running threads share an id, in this process or another.
  const std::wstring draft = path + L"." + std::to_wstring(GetCurrentThreadId()) + L".tmp";
  if (WriteToDisk(draft, bytes) && RenameOver(draft, path)) return true;
  const DWORD error = GetLastError();
  DeleteFileW(draft.c_str());
  SetLastError(error);
  return false;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> FileNamesMatching(const std::wstring& pattern, HiddenFiles hidden) {
  constexpr size_t kMostNames = 300'000;
  DWORD skipped = FILE_ATTRIBUTE_DIRECTORY;
  if (hidden == HiddenFiles::Skip) skipped |= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  const FindHandle listing(FindFirstFileW(pattern.c_str(), &entry));
  if (!listing) return names;
  do {
    if (!(entry.dwFileAttributes & skipped)) names.emplace_back(entry.cFileName);
  } while (names.size() < kMostNames && FindNextFileW(listing.Get(), &entry));
  return names;
}

std::wstring FolderOf(std::wstring_view path) {
  return std::wstring(path.substr(0, path.find_last_of(L"\\/") + 1));
}

}  // namespace quorvanta
