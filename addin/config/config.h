// The configuration as a whole: the settings and all server profiles.
#pragma once

#include <string>

#include "addin/config/server_node.h"
#include "addin/config/settings.h"

namespace quorvanta {

// Makes the data folder, removes the drafts that a killed process left in it, and reads the
// settings file and the profile files there. Called on Excel's thread at every opening; profiles
// that are already known are read again. A file that is not valid JSON is put aside, and one that
// cannot be read is never written until the next opening (see ConfigFileReader).
void Config_Load(const WebServerStarter& start_web_server = {});

enum class WrapInData { No, Yes };

// What the configuration page shows. It holds no password. Any thread may call it.
std::string Config_ToJson(WrapInData wrap);

// Writes the members of one node into the open object.
void ServerProfile_NodesForConfig(const ServerNode& node, JsonWriter& json);

}  // namespace quorvanta
