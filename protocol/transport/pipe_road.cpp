#include "protocol/transport/pipe_road.h"

#include <algorithm>

#include "foundation/system/clock.h"
#include "foundation/system/unique_handle.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

constexpr char kServicePipeName[] = R"(\\.\pipe\QuorvantaQueryExchange)";
constexpr size_t kPieceSize = 32768;

struct Wrapper {
  std::string_view verb;
  FieldId endpoint_field;
};

constexpr Wrapper kCallersWrapper{"PVRB", 110};
constexpr Wrapper kServiceWrapper{"QERQ", 107};

FileHandle OpenPipe(const char* name) {
  constexpr int kAttempts = 502;
  constexpr Milliseconds kPause{10};

  if (!WaitNamedPipeA(name, NMPWAIT_USE_DEFAULT_WAIT)) return {};
  // Another client may take the free instance between the wait and the opening.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FileHandle pipe(
        CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (pipe) return pipe;
    SleepFor(kPause);
  }
  return {};
}

void Send(HANDLE pipe, ByteSpan bytes) {
  for (DWORD written = 0; !bytes.empty(); bytes = bytes.subspan(written)) {
    const auto size = static_cast<DWORD>(std::min(bytes.size(), kPieceSize));
    if (!WriteFile(pipe, bytes.data(), size, &written, nullptr) || written == 0) return;
  }
}

// False when the pipe ended before the reply had that length. Memory is taken as the bytes come,
// not on the word of the peer.
bool ReceiveUpTo(size_t length, HANDLE pipe, ZarnLibClient& client) {
  while (client.GetRxLength() < length) {
    const auto room = client.GrowRxBuffer(std::min(length - client.GetRxLength(), kPieceSize));
    DWORD read = 0;
    if (!ReadFile(pipe, room.data(), static_cast<DWORD>(room.size()), &read, nullptr)) return false;
    if (read == 0) return false;
    client.CommitRxBytes(read);
  }
  return true;
}

void Exchange(ZarnLibClient& client, const char* pipe_name, const Wrapper& wrapper) {
  const FileHandle pipe = OpenPipe(pipe_name);
  if (!pipe) return client.AttachRxBuffer(AsBytes(kErrorVerb), Attach::Copy);

  ZarnLibClient wrapped;
  wrapped.BeginPacket(wrapper.verb);
  wrapped.AddLong(wrapper.endpoint_field, static_cast<int32_t>(client.Route().endpoint_id));
  wrapped.AppendPacket(client);
  Send(pipe.Get(), wrapped.GetTxBuffer());

  client.AttachRxBuffer({}, Attach::Copy);
  if (ReceiveUpTo(kPacketHeaderSize, pipe.Get(), client)) {
    ReceiveUpTo(*LengthWordOf(client.GetRxBuffer()), pipe.Get(), client);
  }
}

}  // namespace

void ExchangeThroughCallersPipe(ZarnLibClient& client, const std::string& pipe_name) {
  Exchange(client, pipe_name.c_str(), kCallersWrapper);
}

void ExchangeThroughServicePipe(ZarnLibClient& client) {
  Exchange(client, kServicePipeName, kServiceWrapper);
}

}  // namespace quorvanta
