// The roads through a named pipe. The request travels inside a wrapper that names its endpoint.
// A pipe that cannot be reached leaves the four bytes "QERR" as the reply; one that breaks leaves
// what had arrived.
#pragma once

#include <string>

namespace quorvanta {

class ZarnLibClient;

void ExchangeThroughCallersPipe(ZarnLibClient& client, const std::string& pipe_name);

// The pipe of the query-exchange service on this machine.
void ExchangeThroughServicePipe(ZarnLibClient& client);

}  // namespace quorvanta
