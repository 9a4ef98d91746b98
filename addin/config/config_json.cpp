#include "addin/config/addin_context.h"
#include "addin/config/config.h"
#include "addin/config/server_list.h"

namespace quorvanta {
namespace {

// The pages show these beside the settings, but nothing switches them.
constexpr int kMemoryCache = 1;
constexpr int kDatabaseCache = 0;

void WriteSettings(const AddinContext& context, JsonWriter& json) {
  json.Member("autoupdate", context.auto_update.load());
  json.Member("autoupdatedaymask", context.auto_update_day_mask.load());
  json.Member("memorycache", kMemoryCache);
  json.Member("autocache", context.auto_cache.load());
  json.Member("dbcache", kDatabaseCache);
  json.Member("webserverport", context.web_server_port.load());
  json.Member("webserverautostart", context.web_server_autostart.load());
}

void WriteProfile(const ProfileContents& profile, bool active, JsonWriter& json) {
  json.StartObject();
  json.Member("name", profile.name);
  json.Member("inifile", profile.path);
  if (active) json.Member("active", 1);
  json.Member("uuid", profile.uuid);
  if (!profile.reference_servers.empty()) {
    json.StartArray("refserver");
    for (const std::string& server : profile.reference_servers) json.Value(server);
    json.EndArray();
  }
  json.StartArray("node");
  for (const auto& node : profile.nodes) {
    json.StartObject();
    ServerProfile_NodesForConfig(*node, json);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace

std::string Config_ToJson(WrapInData wrap) {
  JsonWriter json;
  json.StartObject();
  if (wrap == WrapInData::Yes) json.StartObject("data");

  json.Member("build", __DATE__ " " __TIME__);
  json.Member("plevel", kBuildNumber);
  WriteSettings(TheAddinContext(), json);
  json.StartArray("servers");
  const ServerProfile* const active = ServerList_Active();
  for (const ServerProfile* profile : ServerList_All()) {
    WriteProfile(*profile->Contents(), profile == active, json);
  }
  json.EndArray();

  if (wrap == WrapInData::Yes) json.EndObject();
  json.EndObject();
  return json.Text();
}

void ServerProfile_NodesForConfig(const ServerNode& node, JsonWriter& json) {
  const NodeSettings& settings = node.Settings();
  json.Member("ip", settings.ip);
  json.Member("user", settings.user);
  if (const std::string mask = settings.pass.Mask(); !mask.empty()) json.Member("pass", mask);
  json.Member("uuid", settings.uuid);
}

}  // namespace quorvanta
