// The named pipes: roads that the add-in never takes.
// The roads through a named pipe. The request travels inside a wrapper that names its endpoint.
// A pipe that cannot be reached leaves the four bytes "QERR" as the reply; one that breaks, or
// whose peer stalls for longer than `patience`, leaves what had arrived.
#pragma once

#include <string>

#include "foundation/system/clock.h"

namespace quorvanta {

class ZarnLibClient;

inline constexpr Milliseconds kPipePatience = std::chrono::minutes(30);

void ExchangeThroughCallersPipe(ZarnLibClient& client, const std::string& pipe_name,
                                Milliseconds patience = kPipePatience);

// The pipe of the query-exchange service on this machine.
void ExchangeThroughServicePipe(ZarnLibClient& client);

}  // namespace quorvanta
