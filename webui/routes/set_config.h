// The route through which the configuration page changes one thing at a time. It posts
// {"addr": ..., "value": ...}, where the address is one of
//
//   system.autocache          a setting
//   server[*new*]             a new profile, from the object in the value
//   server[0].refserver       a member of a profile, which is named by its index or its uuid
//   server[0].node[0].pass    a member of a node, which is named likewise
#pragma once

#include <string_view>

namespace quorvanta {

// Applies the change and gives the HTTP status. A change that was refused or not saved gives 400.
// So does one of a profile's name or first node, which is made but waits for a save of the profile.
int Config_SetFromJson(std::string_view body);

// "name" or "name[key]".
struct AddressItem {
  std::string_view name;
  std::string_view key;
};

// Takes the first item, and the full stop behind it, off the address.
AddressItem Config_ParseAddr(std::string_view& address);

}  // namespace quorvanta
