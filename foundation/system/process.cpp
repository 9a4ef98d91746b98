#include "foundation/system/process.h"

#include <algorithm>
#include <vector>

#include "foundation/system/scope_exit.h"
#include "foundation/system/unique_handle.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"

// After the Windows headers, which it needs.
#include <psapi.h>

namespace quorvanta {
namespace {

constexpr DWORD kReadSize = 1000;
constexpr std::string_view kFileInUse =
    "Win32 Error: The process cannot access the file because it is being used by another process.";

// The child inherits `output` and nothing else, so it cannot keep our sockets and files open, nor
// the pipe of a command that another thread is running. A named program is not searched for.
bool StartCommand(const wchar_t* program, std::wstring command_line, HANDLE output) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<std::byte> storage(size);
  const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
  const ScopeExit delete_attributes([attributes] { DeleteProcThreadAttributeList(attributes); });

  STARTUPINFOEXW startup{.StartupInfo = {.cb = sizeof startup,
                                         .dwFlags = STARTF_USESTDHANDLES,
                                         .hStdOutput = output,
                                         .hStdError = output},
                         .lpAttributeList = attributes};
  PROCESS_INFORMATION started{};
  const bool running =
      SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) &&
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &output,
                                sizeof output, nullptr, nullptr) &&
      CreateProcessW(program, command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS | EXTENDED_STARTUPINFO_PRESENT,
                     nullptr, nullptr, &startup.StartupInfo, &started);
  const KernelHandle process(started.hProcess), thread(started.hThread);
  return running;
}

std::string RunOnce(const wchar_t* program, const std::wstring& command_line) {
  KernelHandle read_end, write_end;
  if (!CreatePipe(read_end.Put(), write_end.Put(), nullptr, 0)) return {};
  if (!StartCommand(program, command_line, write_end.Get())) return {};
  write_end.Reset();  // Reading ends when the last writer has gone.

  std::string output;
  char piece[kReadSize];
  for (DWORD read = 0; ReadFile(read_end.Get(), piece, kReadSize, &read, nullptr);) {
    output.append(piece, read);
  }
  return output;
}

std::string Capture(const wchar_t* program, const std::wstring& command_line,
                    const CommandRetries& retries) {
  for (int attempt = 1;; ++attempt) {
    std::string output = RunOnce(program, command_line);
    if (attempt >= retries.tries || !EqualsNoCase(output, kFileInUse)) return output;
    SleepFor(retries.pause);
  }
}

// Without a backslash at its end. Empty when the system cannot tell.
std::wstring SystemFolder() {
  std::wstring folder(GetSystemDirectoryW(nullptr, 0), L'\0');
  if (folder.empty()) return folder;
  folder.resize(GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size())));
  return folder;
}

Liveness LookInProcessList(uint32_t process_id) {
  constexpr size_t kRoom = 20'000;
  // From this many processes on, a list is not trusted to be complete.
  constexpr size_t kDoubtfulCount = 3000;

  std::vector<DWORD> ids(kRoom);
  DWORD bytes = 0;
  if (!EnumProcesses(ids.data(), kRoom * sizeof(DWORD), &bytes)) return Liveness::CannotTell;
  ids.resize(bytes / sizeof(DWORD));
  if (std::ranges::find(ids, process_id) != ids.end()) return Liveness::Alive;
  return ids.size() < kDoubtfulCount ? Liveness::Gone : Liveness::CannotTell;
}

}  // namespace

std::string RSGeneral_RunCapture(std::string_view command_line, const CommandRetries& retries) {
  return Capture(nullptr, AnsiToWide(command_line), retries);
}

std::string RSGeneral_RunCapture(const SystemCommand& command, const CommandRetries& retries) {
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return {};
  const std::wstring program = folder + L'\\' + std::wstring(command.program);
  const std::wstring command_line = L'"' + program + L"\" " + AnsiToWide(command.arguments);
  return Capture(program.c_str(), command_line, retries);
}

Liveness IsProcessAlive(uint32_t process_id) {
  if (process_id == 0) return Liveness::Gone;
  const KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) {
    // Access is also refused to a process that has ended, while anybody holds a handle to it.
    return GetLastError() == ERROR_ACCESS_DENIED ? LookInProcessList(process_id) : Liveness::Gone;
  }
  DWORD exit_code = 0;
  const bool running = GetExitCodeProcess(process.Get(), &exit_code) && exit_code == STILL_ACTIVE;
  return running ? Liveness::Alive : Liveness::Gone;
}

}  // namespace quorvanta
