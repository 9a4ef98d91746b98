#include "addin/config/server_profile.h"

#include "addin/config/config_file.h"
#include "addin/config/error_list.h"
#include "addin/config/json_readers.h"
#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

// "server_east_2.json" is named "2", and "serverX.json" is named "serverX".
std::string NameFromPath(std::wstring_view path) {
  constexpr std::wstring_view kExtension = L".json";
  std::wstring_view name = path.substr(FolderOf(path).size());
  name.remove_suffix(std::min(name.size(), kExtension.size()));
  return WideToUtf8(name.substr(name.rfind(L'_') + 1));
}

// Builds the file's JSON as a document, because a JsonWriter would recode an ANSI user name.
class ProfileDocument {
 public:
  const JsonValue& Root() const { return document_; }

  // False when a password could not be protected.
  bool Fill(const ProfileContents& contents) {
    document_.AddMember("name", Text(contents.name), Pool());
    if (!contents.uuid.empty()) document_.AddMember("uuid", Text(contents.uuid), Pool());
    if (!contents.reference_servers.empty()) {
      document_.AddMember("refserver", Texts(contents.reference_servers), Pool());
    }
    JsonValue nodes(rapidjson::kArrayType);
    for (const auto& node : contents.nodes) {
      const std::optional<std::string> pass = node->Settings().pass.ToStoredText();
      if (!pass) return false;
      nodes.PushBack(Node(node->Settings(), *pass), Pool());
    }
    document_.AddMember("node", nodes, Pool());
    return true;
  }

 private:
  JsonDocument::AllocatorType& Pool() { return document_.GetAllocator(); }

  JsonValue Text(const std::string& text) { return {text, Pool()}; }

  JsonValue Texts(const std::vector<std::string>& texts) {
    JsonValue array(rapidjson::kArrayType);
    for (const std::string& text : texts) array.PushBack(Text(text), Pool());
    return array;
  }

  JsonValue Node(const NodeSettings& settings, const std::string& stored_pass) {
    JsonValue node(rapidjson::kObjectType);
    node.AddMember("ip", Text(settings.ip), Pool());
    node.AddMember("user", Text(settings.user), Pool());
    node.AddMember("pass", Text(stored_pass), Pool());
    node.AddMember("uuid", Text(settings.uuid), Pool());
    return node;
  }

  JsonDocument document_{rapidjson::kObjectType};
};

}  // namespace

ServerProfile::ServerProfile(ProfileContents contents) { Publish(std::move(contents)); }

FileFound ServerProfile::LoadJson(ConfigFileReader& reader) {
  ProfileContents contents = *Contents();
  JsonDocument document;
  const FileFound found = reader.Read(contents.path, document);
  file_held_ = found == FileFound::Held;
  if (found != FileFound::Object && !contents.name.empty()) return found;

  contents.name = EnsureUtf8(Json_GetString(document, "name"));
  if (contents.name.empty()) contents.name = NameFromPath(contents.path);
  contents.uuid = Json_GetString(document, "uuid", contents.uuid);
  if (const JsonValue* const servers = FindMember(document, "refserver")) {
    contents.reference_servers.clear();
    Json_ValueToStrings(*servers, contents.reference_servers);
  }

  contents.nodes.clear();
  const JsonValue* const nodes = FindMember(document, "node");
  if (nodes && nodes->IsObject()) AddNodeJson(contents, *nodes);
  if (nodes && nodes->IsArray()) {
    for (const JsonValue& node : nodes->GetArray()) AddNodeJson(contents, node);
  }
  Publish(std::move(contents));
  return found;
}

void ServerProfile::AddNodeJson(ProfileContents& contents, const JsonValue& node) {
  NodeSettings settings{.ip = Json_GetString(node, "ip"),
                        .user = Json_GetString(node, "user"),
                        .pass = Password::FromStoredText(Json_GetString(node, "pass"))};
  settings.uuid = Json_GetString(node, "uuid", settings.uuid);
  if (!settings.pass.IsReadable()) {
    ExcelErrors_Add(
        StringPrintf("Unable to decrypt the password of server (%s). Please enter it again",
                     contents.name.c_str()));
  }
  contents.nodes.push_back(std::make_shared<const ServerNode>(std::move(settings)));
}

bool ServerProfile::Save(ProfileContents contents) {
  // The opening named the file and why; a refused save of the page says "Not saved".
  if (file_held_) return false;
  ProfileDocument document;
  if (!document.Fill(contents)) {
    ReportUnsavedFile(contents.path);
    return false;
  }
  if (!SaveConfigFile(contents.path, document.Root())) return false;
  Publish(std::move(contents));
  return true;
}

void ServerProfile::Publish(ProfileContents contents) {
  contents_.Set(std::make_shared<const ProfileContents>(std::move(contents)));
}

std::shared_ptr<const ZarnLibProxy> ServerProfile_GetZarnProxy(const ServerProfile& profile) {
  const NodeList nodes = profile.Nodes();
  if (nodes.empty()) return nullptr;
  return {nodes.front(), &nodes.front()->Proxy()};
}

}  // namespace quorvanta
