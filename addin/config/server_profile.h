#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "addin/config/config_file.h"
#include "addin/config/server_node.h"
#include "foundation/sync/synchronized.h"
#include "foundation/text/json.h"

namespace quorvanta {

// What a profile consists of at one moment.
struct ProfileContents {
  std::wstring path;  // Of its file. It stays when the name changes.
  std::string name;   // In UTF-8.
  std::string uuid = UniqueId_AsString();
  std::vector<std::string> reference_servers;
  NodeList nodes;
};

// One configured data server. Once it is in the server list it lives until the process ends, so a
// pointer to it may be kept anywhere. Any thread may read it; readers get a snapshot and hold no
// lock while they use it. Changes come one at a time (see profile_edits.h).
class ServerProfile {
 public:
  explicit ServerProfile(ProfileContents contents = {});

  std::shared_ptr<const ProfileContents> Contents() const { return contents_.Get(); }
  std::string Name() const { return Contents()->name; }
  NodeList Nodes() const { return Contents()->nodes; }

  // Reads the profile's file, and tells what was found. A file without an object leaves the
  // profile as it is, named after the file if it has no name yet. Until the next reading, a file
  // that could not be read is never written.
  FileFound LoadJson(ConfigFileReader& reader);

  // Writes `contents` to their file and makes them the profile's. False, with nothing changed and
  // a message in the error list, when the file could not be written; false without a message when
  // its last reading could not read it.
  [[nodiscard]] bool Save(ProfileContents contents);

  // Whether its last reading could not read its file, so that it goes by its file's name.
  bool FileIsHeld() const { return file_held_; }

  // Makes `contents` the profile's without saving them.
  void Publish(ProfileContents contents);

 private:
  static void AddNodeJson(ProfileContents& contents, const JsonValue& node);

  Synchronized<std::shared_ptr<const ProfileContents>> contents_;
  std::atomic<bool> file_held_ = false;
};

// The road of SQL queries to the profile's first node, which it keeps alive. Null without a node.
std::shared_ptr<const ZarnLibProxy> ServerProfile_GetZarnProxy(const ServerProfile& profile);

}  // namespace quorvanta
