#include "addin/update/addin_folder.h"

#include <share.h>

#include <cerrno>
#include <cstdlib>

#include "addin/config/addin_context.h"
#include "addin/config/error_list.h"
#include "addin/update/signature.h"
#include "foundation/system/file.h"
#include "foundation/system/last_error.h"
#include "foundation/system/unique_handle.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr wchar_t kProbeName[] = L"dircheck.delete";
constexpr wchar_t kAppendAndDeleteOnClose[] = L"aD";

// No name that an update puts into the folder is longer.
constexpr size_t kLongestFileName = 64;

// The add-in's path, in the form that lifts the limit of MAX_PATH where its neighbours need that.
std::wstring WithRoomForNeighbours(const std::wstring& path) {
  if (path.size() + kLongestFileName < MAX_PATH || path.starts_with(LR"(\\?\)")) return path;
  return path.starts_with(LR"(\\)") ? LR"(\\?\UNC)" + path.substr(1) : LR"(\\?\)" + path;
}

void ReportLastError(const char* step) {
  ReportFailedUpdate(StringPrintf("%s XLL gave error %d", step, static_cast<int>(GetLastError())));
}

// Passes a file operation's result on, and reports it when it is a failure.
bool Succeeded(bool result) {
  if (!result) ReportLastError("Replacing");
  return result;
}

// While the handle is open, others can do no more with the file than `sharing` lets them.
FileHandle Guard(const std::wstring& path, DWORD sharing) {
  return FileHandle(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool LoadsAsAddin(const std::wstring& path) {
  const ModuleHandle library(LoadLibraryExW(path.c_str(), nullptr, 0));
  if (!library) {
    ReportLastError("Loading");
    return false;
  }
  if (!GetProcAddress(library.Get(), "FuncPinboard") ||
      !GetProcAddress(library.Get(), "xlAutoOpen")) {
    ReportFailedUpdate("XLL does not have entry points");
    return false;
  }
  return true;
}

bool PassesChecks(const std::wstring& path, std::wstring_view publisher) {
  // Loading runs the file's code, so the path must still name the very file that was verified.
  const FileHandle immovable = Guard(path, FILE_SHARE_READ);
  if (!Succeeded(static_cast<bool>(immovable))) return false;

  if (!Signature_VerifyFile(path, publisher)) {
    ReportFailedUpdate("XLL not signed by Quorvanta");
    return false;
  }
  return LoadsAsAddin(path);
}

// A file that will not move can still be copied.
void PutBack(const std::wstring& kept, const std::wstring& addin_path) {
  const LastErrorKeeper reason_for_going_back;
  if (MoveFileW(kept.c_str(), addin_path.c_str())) return;
  CopyFileW(kept.c_str(), addin_path.c_str(), /*bFailIfExists=*/TRUE);
}

}  // namespace

std::optional<AddinFolder> AddinFolder::Claim(const std::wstring& addin_path) {
  std::wstring path = WithRoomForNeighbours(addin_path);

  // Held open, the probe is also the folder's lock. It goes even when Excel is killed.
  Stream probe(
      _wfsopen((FolderOf(path) + kProbeName).c_str(), kAppendAndDeleteOnClose, _SH_DENYRW));
  if (probe) return AddinFolder(std::move(path), std::move(probe));

  const int error = errno;
  if (_doserrno != ERROR_SHARING_VIOLATION) {
    ExcelErrors_Add(StringPrintf("XLL folder not writeable. (errno=%d) %s", error,
                                 WideToAnsi(FolderOf(addin_path) + kProbeName).c_str()));
  }
  return std::nullopt;
}

bool AddinFolder::Install(int32_t build, std::string_view image,
                          std::wstring_view publisher) const {
  // Another copy of Excel was first. A second swap would push out the old build that it kept.
  if (ReadFileContents(addin_path_) == image) return true;

  const std::wstring candidate = PathOfBuild(build);
  if (!Succeeded(ReplaceFileContents(candidate, image))) return false;

  // Nobody may change the bytes between the checks and the swap, but they must be free to move.
  const FileHandle unchangeable = Guard(candidate, FILE_SHARE_READ | FILE_SHARE_DELETE);
  return Succeeded(static_cast<bool>(unchangeable)) && PassesChecks(candidate, publisher) &&
         SwapIn(candidate);
}

std::wstring AddinFolder::PathOfBuild(int32_t build) const {
  return FolderOf(addin_path_) + L"QuorvantaExcel64.xll_" + std::to_wstring(build);
}

// Windows lets a loaded library be renamed but not replaced, so this takes two steps.
bool AddinFolder::SwapIn(const std::wstring& candidate) const {
  const std::wstring kept = PathOfBuild(kBuildNumber);
  if (!Succeeded(MoveFileExW(addin_path_.c_str(), kept.c_str(), MOVEFILE_REPLACE_EXISTING))) {
    return false;
  }
  const bool swapped = MoveFileW(candidate.c_str(), addin_path_.c_str());
  if (!swapped) PutBack(kept, addin_path_);
  return Succeeded(swapped);
}

void ReportFailedUpdate(std::string_view reason) {
  ExcelErrors_Add(std::string("Update Download for new version failed. ").append(reason));
}

}  // namespace quorvanta
