#include "tests/support/child_program.h"

#include <stdexcept>

#include "foundation/text/code_page.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {

ChildProgram::ChildProgram(const std::wstring& file_name, const std::wstring& arguments) {
  STARTUPINFOW startup{.cb = sizeof startup};
  PROCESS_INFORMATION started{};
  const std::wstring program = ProgramFolder() + file_name;
  std::wstring command_line = L"\"" + program + L"\" " + arguments;
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    throw std::runtime_error("Cannot start " + WideToUtf8(file_name));
  }
  const KernelHandle thread(started.hThread);
  process_.Reset(started.hProcess);
}

ChildProgram::~ChildProgram() {
  TerminateProcess(process_.Get(), EXIT_FAILURE);
  WaitForExit(kPatience);
}

std::optional<DWORD> ChildProgram::WaitForExit(Milliseconds limit) const {
  DWORD exit_code;
  const bool ended = WaitForSingleObject(process_.Get(), ToTimeout(limit)) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(process_.Get(), &exit_code);
  return ended ? std::optional(exit_code) : std::nullopt;
}

}  // namespace quorvanta::test
