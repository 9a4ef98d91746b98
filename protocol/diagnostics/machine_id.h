// Packets that tell this machine from others, made from what the system's own commands list. A
// command that cannot run gives a packet without its fields. Any thread may call; it can take
// seconds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/system/process.h"

namespace quorvanta {

class ZarnLibClient;

// Gives the output of one of the system's commands.
using CommandRunner = std::function<std::string(const SystemCommand& command)>;

inline std::string RunSystemCommand(const SystemCommand& command) {
  return RSGeneral_RunCapture(command);
}

// The "TUSH" packet, which the first call makes and the process keeps: as the client's request, or
// embedded in it.
void MachineId_BuildPacket(ZarnLibClient& client, const CommandRunner& run = RunSystemCommand);
void MachineId_AppendPacket(ZarnLibClient& client, const CommandRunner& run = RunSystemCommand);

// Each of these resets the client and writes one packet. The first two tell how many they found.
int MachineId_AddMacAddresses(ZarnLibClient& client, const CommandRunner& run = RunSystemCommand);
int MachineId_AddDiskDrives(ZarnLibClient& client, const CommandRunner& run = RunSystemCommand);
void MachineId_AddProductInfo(ZarnLibClient& client, const CommandRunner& run = RunSystemCommand);

}  // namespace quorvanta
