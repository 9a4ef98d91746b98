// The files that the add-in reads when it is opened. Write them before the stand-in Excel is made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/system/unique_handle.h"

namespace quorvanta::test {

struct TestNode {
  std::string address;  // DataServer::Url() or DataServer::Host(), for example.
  std::string user;
  std::string password;
};

// Of the profile `name` (UTF-8), and of the settings.
std::wstring ProfilePath(std::string_view name);
std::wstring SettingsPath();

// WriteProfile("main", {{server.Url()}}). Profiles are listed in the order of their names.
void WriteProfile(std::string_view name, const std::vector<TestNode>& nodes);

// Adds the members of a JSON object to the settings file, or replaces them in it.
void WriteSettings(std::string_view json_object);

// Any file of the data folder, by its name.
void WriteDataFile(const std::wstring& name, std::string_view text);

// While the handle is open the file can be read, but every save of it fails.
[[nodiscard]] FileHandle BlockSaves(const std::wstring& path);

}  // namespace quorvanta::test
