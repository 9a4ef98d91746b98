#include "addin/config/server_list.h"

#include <algorithm>

#include "addin/config/addin_context.h"
#include "addin/config/error_list.h"
#include "addin/config/settings.h"
#include "foundation/system/immortal.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

struct ServerList {
  SlimLock lock;
  std::vector<std::unique_ptr<ServerProfile>> profiles;
};

ServerList& TheServerList() {
  static Immortal<ServerList> list;
  return *list;
}

template <typename Predicate>
ServerProfile* FindFirst(Predicate matches) {
  ServerList& list = TheServerList();
  const SharedLock reading(list.lock);
  for (const auto& profile : list.profiles) {
    if (matches(*profile->Contents())) return profile.get();
  }
  return nullptr;
}

// Names become file names, so both are compared as the file system does it.
bool EqualAsFileNames(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), /*bIgnoreCase=*/TRUE) == CSTR_EQUAL;
}

// The settings that could not be read name a server, and so may those that were read name the
// server of a file that could not be: that server is known by its file's name until the next
// opening.
bool MayHideTheActiveServer() {
  if (Settings_FileIsHeld()) return true;
  if (TheAddinContext().active_server_name.Get().empty()) return false;
  ServerList& list = TheServerList();
  const SharedLock reading(list.lock);
  return std::ranges::any_of(list.profiles,
                             [](const auto& profile) { return profile->FileIsHeld(); });
}

}  // namespace

ServerProfile& ServerList_Add(std::unique_ptr<ServerProfile> profile) {
  ServerList& list = TheServerList();
  const ExclusiveLock adding(list.lock);
  return *list.profiles.emplace_back(std::move(profile));
}

std::vector<ServerProfile*> ServerList_All() {
  ServerList& list = TheServerList();
  const SharedLock reading(list.lock);
  std::vector<ServerProfile*> all;
  for (const auto& profile : list.profiles) all.push_back(profile.get());
  return all;
}

ServerProfile* ServerList_FindByName(std::string_view name) {
  const std::wstring wanted = Utf8ToWide(EnsureUtf8(name));
  return FindFirst([&](const ProfileContents& contents) {
    return EqualAsFileNames(Utf8ToWide(contents.name), wanted);
  });
}

ServerProfile* ServerList_FindByPath(std::wstring_view path) {
  return FindFirst(
      [&](const ProfileContents& contents) { return EqualAsFileNames(contents.path, path); });
}

ServerProfile* ServerList_Active() { return TheAddinContext().active_profile; }

void ServerList_ActivateFirst() {
  // Another server would answer in its place, and be saved as the active one.
  if (MayHideTheActiveServer()) return;
  ServerProfile* const first = FindFirst([](const ProfileContents&) { return true; });
  // Many calculation threads get here at once. One of them has the settings saved, by a thread of
  // the add-in: a slow disk or a file held by another program would hold up Excel.
  ServerProfile* none = nullptr;
  if (first && TheAddinContext().active_profile.compare_exchange_strong(none, first)) {
    Settings_SaveSoon();
  }
}

bool ServerList_Activate(std::string_view name, SaveSettings save) {
  ServerProfile* const profile = ServerList_FindByName(name);
  if (!profile) return false;
  TheAddinContext().active_profile = profile;
  return save == SaveSettings::No || Settings_Save();
}

ServerProfile* ServerList_ChooseForCall(std::string_view server_override,
                                        const CallingCell& caller) {
  if (!ServerList_Active()) ServerList_ActivateFirst();

  if (!server_override.empty()) {
    ServerProfile* const named = ServerList_FindByName(server_override);
    if (!named) {
      ExcelErrors_AddForCell("Unable to find server (" + std::string(server_override) + ")",
                             caller);
    }
    return named;
  }

  ServerProfile* const active = ServerList_Active();
  if (!active) ExcelErrors_Add("No data server is defined.  Please create or select a server");
  return active;
}

}  // namespace quorvanta
