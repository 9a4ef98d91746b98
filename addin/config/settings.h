// The settings file, which keeps the settings of AddinContext from one opening to the next.
// Members that the add-in does not know survive every save. Any thread may call these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "addin/config/config_file.h"
#include "foundation/text/json.h"

namespace quorvanta {

// The local web server lies in a higher room, so whoever loads the settings says how to start it.
using WebServerStarter = std::function<void()>;

// Reads the file, counts this opening in it, and starts the web server when it asks for that. The
// settings are then those of the file alone, as at a first opening: without a file that holds an
// object, they are the defaults, and nothing is written until something saves them. A file that
// could not be read is never written in this opening (see ConfigFileReader).
void Settings_Load(const std::wstring& path, ConfigFileReader& reader,
                   const WebServerStarter& start_web_server = {});

// False, with a message in the error list, when the file could not be written. False without one
// when the opening could not read it.
bool Settings_Save();

// The same on a thread of the add-in, for a change made in a worksheet function, which must not
// wait for the disk. The change is in force already. However the saves fall, the last one writes
// what is in force when it runs, so the file ends with the last change.
void Settings_SaveSoon();

// Whether the opening could not read the file, so that the settings in force need not be the
// user's.
bool Settings_FileIsHeld();

// Changes and saves one of the settings that the configuration page may change. Any other key does
// nothing. False when the file could not be written; the setting then keeps its value.
[[nodiscard]] bool Settings_Change(std::string_view key, int32_t value);

double Settings_GetReportLevel(const JsonValue& settings, double fallback);

}  // namespace quorvanta
