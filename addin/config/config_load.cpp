#include "addin/config/addin_context.h"
#include "addin/config/config.h"
#include "addin/config/profile_edits.h"
#include "addin/config/server_list.h"
#include "foundation/system/environment.h"
#include "foundation/system/file.h"
#include "foundation/system/win32.h"

namespace quorvanta {
namespace {

// Empty, which is the current directory, for a user without an application-data folder.
std::wstring MakeDataFolder() {
  std::wstring folder = EnvironmentVariable(L"APPDATA");
  if (folder.empty()) return folder;
  for (const wchar_t* level : {L"\\Quorvanta", L"\\QuorvantaExcel"}) {
    folder += level;
    CreateDirectoryW(folder.c_str(), nullptr);  // A failure shows when a file is saved.
  }
  return folder + L"\\";
}

// Null when the file gives no profile, as when it was put aside.
ServerProfile* LoadProfile(const std::wstring& path, ConfigFileReader& reader) {
  if (ServerProfile* const known = ServerList_FindByPath(path)) {
    ServerProfile_Reload(*known, reader);
    return known;
  }
  auto profile = std::make_unique<ServerProfile>(ProfileContents{.path = path});
  const FileFound found = profile->LoadJson(reader);
  if (found == FileFound::Missing || found == FileFound::PutAside) return nullptr;
  return &ServerList_Add(std::move(profile));
}

}  // namespace

void Config_Load(const WebServerStarter& start_web_server) {
  AddinContext& context = TheAddinContext();
  const std::wstring folder = MakeDataFolder();
  context.data_folder.Set(folder);
  RemoveAbandonedDrafts(folder);

  ConfigFileReader reader;
  Settings_Load(folder + L"config.json", reader, start_web_server);

  const std::string active_name = context.active_server_name.Get();
  for (const std::wstring& name : FileNamesMatching(folder + L"server*.json", HiddenFiles::Skip)) {
    ServerProfile* const profile = LoadProfile(folder + name, reader);
    if (profile && !context.active_profile && !active_name.empty() &&
        profile->Name() == active_name) {
      context.active_profile = profile;
    }
  }
}

}  // namespace quorvanta
