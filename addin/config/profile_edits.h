// The changes to server profiles that are in the server list. Any thread may call these; they
// run one at a time. Keys are compared without regard to case. A change that is refused, or whose
// profile file cannot be written, leaves the profiles as they were.
#pragma once

#include <cstddef>
#include <string_view>

#include "addin/config/server_profile.h"

namespace quorvanta {

// The key whose value is a JSON object of several changes, and that names a profile yet to be made.
inline constexpr std::string_view kNewProfileKey = "*new*";

// Makes a profile from a JSON object with the keys below, saves it and makes it the active server.
// Its name must be a plain file name that neither a profile nor a file has taken. False too when
// the profile was made but the settings could not be saved.
[[nodiscard]] bool ServerList_AddFromJson(std::string_view json);

// One change of a profile. False when it was refused or not saved.
//   "name"                a new name, held until something saves the profile
//   "ip", "user", "pass"  of the first node, which is made if need be; held likewise
//   "refserver"           a JSON array, or one server a line; saved
//   "*new*"               a JSON object of the above; saved, and the profile becomes active
bool ServerProfile_ApplySetConfig(ServerProfile& profile, std::string_view key,
                                  std::string_view value);

// Replaces the profile by what its file holds now (see ServerProfile::LoadJson).
void ServerProfile_Reload(ServerProfile& profile, ConfigFileReader& reader);

// True for "ip", "user" and "pass".
bool IsNodeKey(std::string_view key);

// True for "refserver" and "*new*", whose changes are saved at once.
bool IsSavedKey(std::string_view key);

// Changes the "ip", "user" or "pass" of the node at `index`, and saves the profile.
[[nodiscard]] bool ServerProfile_EditNode(ServerProfile& profile, size_t index,
                                          std::string_view key, std::string_view value);

}  // namespace quorvanta
