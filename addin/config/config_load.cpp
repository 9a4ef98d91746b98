#include "addin/config/addin_context.h"
#include "addin/config/config.h"
#include "addin/config/profile_edits.h"
#include "addin/config/server_list.h"
#include "foundation/system/environment.h"
#include "foundation/system/unique_handle.h"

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

std::vector<std::wstring> ListProfileFiles(const std::wstring& folder) {
  constexpr DWORD kSkipped =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  std::vector<std::wstring> paths;
  WIN32_FIND_DATAW entry;
  const FindHandle listing(FindFirstFileW((folder + L"server*.json").c_str(), &entry));
  if (!listing) return paths;
  do {
    if ((entry.dwFileAttributes & kSkipped) == 0) paths.push_back(folder + entry.cFileName);
  } while (FindNextFileW(listing.Get(), &entry));
  return paths;
}

ServerProfile& LoadProfile(const std::wstring& path) {
  if (ServerProfile* const known = ServerList_FindByPath(path)) {
    ServerProfile_Reload(*known);
    return *known;
  }
  auto profile = std::make_unique<ServerProfile>(ProfileContents{.path = path});
  profile->LoadJson();
  return ServerList_Add(std::move(profile));
}

}  // namespace

void Config_Load(const WebServerStarter& start_web_server) {
  AddinContext& context = TheAddinContext();
  const std::wstring folder = MakeDataFolder();
  context.data_folder.Set(folder);
  Settings_Load(folder + L"config.json", start_web_server);

  const std::string active_name = context.active_server_name.Get();
  for (const std::wstring& path : ListProfileFiles(folder)) {
    ServerProfile& profile = LoadProfile(path);
    if (!context.active_profile && !active_name.empty() && profile.Name() == active_name) {
      context.active_profile = &profile;
    }
  }
}

}  // namespace quorvanta
