// What tells this installation from others: the computer, and the folder that the process works in.
// Any thread may call.
#pragma once

#include <memory>
#include <string>

#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {

inline constexpr FieldId kHostKeyField = 113;

// 26 characters in the alphabet of identifiers. The first call decides them for the process.
std::string RSGeneral_HostKey();

// A "DATS" packet with the key as it would be now, in the format of level 10. `level` is the newest
// that the caller can read, or 0 for any. Null when that is too old.
std::unique_ptr<ZarnLibClient> RSFlow_HostIdentity(int level);

}  // namespace quorvanta
