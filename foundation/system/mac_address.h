#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvanta {

// This computer's hardware address in the form "AC-DE-48-00-11-22", or empty when it has none. The
// first one found stays for the life of the process. Any thread may call.
std::string RSGeneral_GetMacAddress();

// The six-byte hardware addresses that the output of "ipconfig /all" lists, in its order.
std::vector<std::string> MacAddressesInListing(std::string_view listing);

}  // namespace quorvanta
