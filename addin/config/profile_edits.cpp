#include "addin/config/profile_edits.h"

#include "addin/config/addin_context.h"
#include "addin/config/json_readers.h"
#include "addin/config/server_list.h"
#include "addin/config/settings.h"
#include "foundation/system/file.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

constexpr std::string_view kReferenceServersKey = "refserver";

// Held from reading a profile to publishing its changed copy, so that no change undoes another and
// no two profiles take one name.
constinit SlimLock edit_lock;

bool IsPlainFileName(std::string_view name) {
  const auto is_control = [](unsigned char c) { return c < ' '; };
  return name.find_first_not_of(" .") != std::string_view::npos &&
         name.find_first_of(R"(<>:"/\|?*)") == std::string_view::npos &&
         std::ranges::none_of(name, is_control);
}

// A changed copy of a profile's contents.
class Draft {
 public:
  explicit Draft(const ServerProfile& profile)
      : profile_(profile), contents_(*profile.Contents()) {}

  ProfileContents& Contents() { return contents_; }

  // False when the value is refused. An unknown key changes nothing.
  bool Apply(std::string_view key, std::string_view value) {
    if (EqualsNoCase(key, "name")) return Rename(value);
    if (EqualsNoCase(key, kReferenceServersKey)) return SetReferenceServers(value);
    if (IsNodeKey(key)) SetNodeField(0, key, value);
    return true;
  }

  // Applies those members of a JSON object that are texts or numbers.
  bool ApplyAll(std::string_view json) {
    JsonDocument changes;
    if (!ParseJson(json, changes) || !changes.IsObject()) return false;
    for (const auto& [key, value] : changes.GetObject()) {
      if (!value.IsString() && !value.IsNumber()) continue;
      if (!Apply(StringOf(key), Json_ValueToString(value))) return false;
    }
    return true;
  }

  // An `index` just past the last node adds one.
  void SetNodeField(size_t index, std::string_view key, std::string_view value) {
    NodeList& nodes = contents_.nodes;
    if (index == nodes.size()) nodes.emplace_back();
    NodeSettings settings = nodes[index] ? nodes[index]->Settings() : NodeSettings();
    if (EqualsNoCase(key, "ip")) settings.ip = value;
    if (EqualsNoCase(key, "user")) settings.user = value;
    if (EqualsNoCase(key, "pass")) settings.pass = Password(value);
    nodes[index] = std::make_shared<const ServerNode>(std::move(settings));
  }

 private:
  bool Rename(std::string_view text) {
    std::string name = EnsureUtf8(text);
    const ServerProfile* const holder = ServerList_FindByName(name);
    if (!IsPlainFileName(name) || (holder && holder != &profile_)) return false;
    contents_.name = std::move(name);
    return true;
  }

  bool SetReferenceServers(std::string_view value) {
    std::vector<std::string> servers;
    if (JsonDocument list; ParseJson(value, list) && list.IsArray()) {
      Json_ValueToStrings(list, servers);
    } else if (value.find_first_of("\"'") != std::string_view::npos) {
      return false;  // It was meant to be JSON.
    } else {
      for (value = TrimmedLeft(value); !value.empty(); value = TrimmedLeft(value)) {
        servers.emplace_back(TakeField(value, "\r\n"));
      }
    }
    contents_.reference_servers = std::move(servers);
    return true;
  }

  const ServerProfile& profile_;
  ProfileContents contents_;
};

bool MakeActive(ServerProfile& profile) {
  TheAddinContext().active_profile = &profile;
  return Settings_Save();
}

}  // namespace

bool ServerList_AddFromJson(std::string_view json) {
  const ExclusiveLock editing(edit_lock);
  auto profile = std::make_unique<ServerProfile>();
  Draft draft(*profile);
  ProfileContents& contents = draft.Contents();
  if (!draft.ApplyAll(json) || contents.name.empty()) return false;

  contents.path =
      TheAddinContext().data_folder.Get() + L"server_" + Utf8ToWide(contents.name) + L".json";
  if (FileExists(contents.path) || !profile->Save(contents)) return false;
  return MakeActive(ServerList_Add(std::move(profile)));
}

bool ServerProfile_ApplySetConfig(ServerProfile& profile, std::string_view key,
                                  std::string_view value) {
  const ExclusiveLock editing(edit_lock);
  Draft draft(profile);
  if (EqualsNoCase(key, kNewProfileKey)) {
    return draft.ApplyAll(value) && profile.Save(draft.Contents()) && MakeActive(profile);
  }
  if (!draft.Apply(key, value)) return false;
  if (EqualsNoCase(key, kReferenceServersKey)) return profile.Save(draft.Contents());
  profile.Publish(draft.Contents());
  return true;
}

void ServerProfile_Reload(ServerProfile& profile, ConfigFileReader& reader) {
  const ExclusiveLock editing(edit_lock);
  profile.LoadJson(reader);
}

bool IsNodeKey(std::string_view key) {
  return EqualsNoCase(key, "ip") || EqualsNoCase(key, "user") || EqualsNoCase(key, "pass");
}

bool IsSavedKey(std::string_view key) {
  return EqualsNoCase(key, kReferenceServersKey) || EqualsNoCase(key, kNewProfileKey);
}

bool ServerProfile_EditNode(ServerProfile& profile, size_t index, std::string_view key,
                            std::string_view value) {
  const ExclusiveLock editing(edit_lock);
  Draft draft(profile);
  if (index >= draft.Contents().nodes.size()) return false;
  draft.SetNodeField(index, key, value);
  return profile.Save(draft.Contents());
}

}  // namespace quorvanta
