/*
 * Loads add-in libraries as Excel would and calls their worksheet functions through exported
 * pointers. The methods that return a Call create it first, because the add-in may answer its
 * handle before the function returns. The caller then collects the value with Call::Answer. The
 * overloads that take a handle leave the answer to whoever made it.
 */
#include "bench/addin.h"

#include <filesystem>
#include <stdexcept>

#include "foundation/system/module.h"
#include "foundation/text/code_page.h"
#include "tests/support/config_files.h"
#include "tests/support/test_folders.h"

namespace quorvanta::bench {
namespace {

// The library is not freed, so the pointers bound to it stay valid.
HMODULE Load(const std::wstring& path) {
  const HMODULE library = LoadLibraryW(path.c_str());
  if (!library) throw std::runtime_error("cannot load " + WideToUtf8(path));
  return library;
}

template <typename Function>
void Bind(Function*& function, HMODULE library, const char* name) {
  // The signature comes from the pointer's declaration and is not checked against the library. A
  // change to an exported function has to be repeated in the class.
  function = FindExport<Function>(library, name);
  if (!function) throw std::runtime_error(std::string(name) + " is not exported");
}

}  // namespace

Addin::Addin(const std::string& server_url) {
  test::EnterNewScratchFolder();
  test::WriteProfile("shop", {{server_url}});
  // Windows gives a file at another path a module of its own, with its own globals. Loading the
  // built file twice would give the same module again.
  const std::wstring copy = test::ScratchFolder() + L"QuorvantaExcel64.xll";
  std::filesystem::copy_file(test::BuiltXllPath(), copy);

  const HMODULE library = Load(copy);
  Bind(pinboard_, library, "FuncPinboard");
  Bind(data_selection_, library, "FuncDataSelect");
  Bind(value_, library, "FuncGetExtract");
  Bind(bulk_value_, library, "FuncGetBulkArray");

  int (*open)();
  Bind(open, library, "xlAutoOpen");
  // Opening comes last, when the profile is written and the exports are known to exist.
  open();
}

Call Addin::Pinboard(const char* name, const char* parameter) const {
  const Call call;
  Pinboard(name, parameter, *call.Handle());
  return call;
}

Call Addin::DataSelection(const char* select, int32_t row) const {
  // The host reports this row as the caller's, counted from 0: row 1 becomes 0.
  const Call call(row);
  data_selection_(select, "", "", "", call.Handle());
  return call;
}

Call Addin::Value(const std::string& selection, const char* field, const char* index,
                  const char* index_type) const {
  const Call call;
  Value(selection.c_str(), field, index, index_type, *call.Handle());
  return call;
}

Call Addin::BulkValue(const std::string& selection, const char* rows, const char* columns) const {
  const Call call;
  bulk_value_(selection.c_str(), rows, columns, call.Handle());
  return call;
}

void Addin::Pinboard(const char* name, const char* parameter, const XLOPER12& handle) const {
  // The export takes ten texts before the handle, and the eight not used here are passed empty.
  pinboard_(name, parameter, "", "", "", "", "", "", "", "", &handle);
}

void Addin::Value(const char* selection, const char* field, const char* index,
                  const char* index_type, const XLOPER12& handle) const {
  value_(selection, field, index, index_type, "", "", "", "", &handle);
}

std::string Addin::Select(const char* select) const {
  // Waits for the answer, and throws if none comes in time.
  return DataSelection(select).Answer().AsArgument();
}

BaselineAddin::BaselineAddin() {
  // Loaded in place, so several objects share one module.
  const HMODULE library = Load(test::ProgramFolder() + L"baseline.xll");
  Bind(constant_, library, "FuncConstant");
  Bind(constant_text_, library, "FuncConstantText");
  Bind(floor_, library, "FuncFloor");
}

Call BaselineAddin::Constant() const {
  const Call call;
  constant_(call.Handle());
  return call;
}

Call BaselineAddin::ConstantText() const {
  const Call call;
  constant_text_(call.Handle());
  return call;
}

void BaselineAddin::Floor(const char* first, const XLOPER12& handle) const {
  floor_(first, &handle);
}

}  // namespace quorvanta::bench
