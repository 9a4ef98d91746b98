// The profiles, in the order in which they were read or made, and the choice among them. Any
// thread may call these. A name may be ANSI or UTF-8, and is compared without regard to case.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "addin/config/server_profile.h"
#include "addin/excel/calling_cell.h"

namespace quorvanta {

// From now on the profile lives until the process ends.
ServerProfile& ServerList_Add(std::unique_ptr<ServerProfile> profile);

std::vector<ServerProfile*> ServerList_All();

// The first profile of that name, or null.
ServerProfile* ServerList_FindByName(std::string_view name);

// The profile that was read from that file, or null.
ServerProfile* ServerList_FindByPath(std::wstring_view path);

// The active profile, or null. Takes no lock.
ServerProfile* ServerList_Active();

// When no profile is active, makes the first one active and has the settings saved soon, on a
// thread of the add-in.
void ServerList_ActivateFirst();

enum class SaveSettings { No, Yes };

// False when there is no such profile, or when the choice holds but could not be saved.
bool ServerList_Activate(std::string_view name, SaveSettings save);

// The server of a worksheet call: the one that its Server Override names, else the active one,
// else the first. Null, with the reason in the error list, when there is none.
ServerProfile* ServerList_ChooseForCall(std::string_view server_override,
                                        const CallingCell& caller);

}  // namespace quorvanta
