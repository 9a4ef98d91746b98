#include "foundation/system/file.h"

#include <algorithm>

#include "foundation/system/clock.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta {
namespace {

constexpr DWORD kChunkSize = 64 * 1024;
constexpr int kRenameAttempts = 10;
constexpr Milliseconds kRenamePause{20};

// A save may take a while on a slow share, and its process need not be this one.
constexpr FileTimeTicks kDraftAge = std::chrono::minutes(1);

constexpr std::wstring_view kDraftEnding = L".tmp";

// No two running threads share an id, in this process or another.
std::wstring DraftOf(const std::wstring& path) {
  return path + L"." + std::to_wstring(GetCurrentThreadId()) + std::wstring(kDraftEnding);
}

// "config.json.1234.tmp": a name, a full stop, a thread id and the ending.
bool IsDraftName(std::wstring_view name) {
  if (!name.ends_with(kDraftEnding)) return false;
  name.remove_suffix(kDraftEnding.size());
  const size_t dot = name.find_last_of(L'.');
  const std::wstring_view id = name.substr(dot + 1);
  return dot != std::wstring_view::npos && dot != 0 && !id.empty() &&
         std::ranges::all_of(id, [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

FileTimeTicks ProcessStart() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    return FileTimeTicks::zero();
  }
  return TicksOf(created);
}

FileTimeTicks FileTimeNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return TicksOf(now);
}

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
  const std::wstring draft = DraftOf(path);
  if (WriteToDisk(draft, bytes) && RenameOver(draft, path)) return true;
  const DWORD error = GetLastError();
  DeleteFileW(draft.c_str());
  SetLastError(error);
  return false;
}

void RemoveAbandonedDrafts(const std::wstring& folder) {
  const FileTimeTicks written_before = std::min(ProcessStart(), FileTimeNow() - kDraftAge);
  for (const std::wstring& name : FileNamesMatching(folder + L"*" + std::wstring(kDraftEnding))) {
    if (!IsDraftName(name)) continue;
    const std::wstring path = folder + name;
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &file)) continue;
    // A draft that its writer still has open cannot be deleted, since it shares nothing.
    if (TicksOf(file.ftLastWriteTime) < written_before) DeleteFileW(path.c_str());
  }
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
