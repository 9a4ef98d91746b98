// The configuration as a whole: the settings and all server profiles.
#pragma once

#include <string>

#include "addin/config/server_node.h"
#include "addin/config/settings.h"

namespace quorvanta {

// Makes the data folder and reads the settings file and the profile files in it. Called on Excel's
// thread at every opening; profiles that are already known are read again.
void Config_Load(const WebServerStarter& start_web_server = {});

enum class WrapInData { No, Yes };

// What the configuration page shows. It holds no password. Any thread may call it.
std::string Config_ToJson(WrapInData wrap);

// Writes the members of one node into the open object.
void ServerProfile_NodesForConfig(const ServerNode& node, JsonWriter& json);

}  // namespace quorvanta
