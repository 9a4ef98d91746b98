#include "tests/support/config_files.h"

#include <stdexcept>

#include "addin/config/json_readers.h"
#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "tests/support/test_folders.h"

namespace quorvanta::test {
namespace {

void Write(const std::wstring& path, std::string_view text) {
  if (!ReplaceFileContents(path, text))
    throw std::runtime_error("cannot write " + WideToUtf8(path));
}

}  // namespace

std::wstring ProfilePath(std::string_view name) {
  return DataFolder() + L"server_" + Utf8ToWide(name) + L".json";
}

std::wstring SettingsPath() { return DataFolder() + L"config.json"; }

void WriteProfile(std::string_view name, const std::vector<TestNode>& nodes) {
  JsonWriter json;
  json.StartObject();
  json.Member("name", name);
  json.StartArray("node");
  for (const TestNode& node : nodes) {
    json.StartObject();
    json.Member("ip", node.address);
    json.Member("user", node.user);
    json.Member("pass", node.password);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  Write(ProfilePath(name), json.Text());
}

void WriteSettings(std::string_view json_object) {
  JsonDocument members, settings(rapidjson::kObjectType);
  if (!ParseJson(json_object, members)) throw std::runtime_error("the settings are not JSON");
  Json_LoadFile(settings, SettingsPath());
  auto& pool = settings.GetAllocator();
  for (const auto& [name, value] : members.GetObject()) {
    SetMember(settings, StringOf(name), JsonValue(value, pool), pool);
  }
  Write(SettingsPath(), ToJsonText(settings));
}

void WriteDataFile(const std::wstring& name, std::string_view text) {
  Write(DataFolder() + name, text);
}

FileHandle BlockSaves(const std::wstring& path) {
  FileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) throw std::runtime_error("cannot open " + WideToUtf8(path));
  return file;
}

}  // namespace quorvanta::test
