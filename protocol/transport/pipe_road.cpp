#include "protocol/transport/pipe_road.h"

#include <algorithm>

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
    FileHandle pipe(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr));
    if (pipe) return pipe;
    SleepFor(kPause);
  }
  return {};
}

// Runs one ReadFile or WriteFile, and tells how many bytes it moved. 0 is a failure.
DWORD Transfer(auto* operation, HANDLE pipe, auto bytes, Milliseconds patience) {
  const KernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) return 0;
  OVERLAPPED overlapped{.hEvent = done.Get()};
  if (!operation(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped)) {
    if (GetLastError() != ERROR_IO_PENDING) return 0;
    if (WaitForSingleObject(done.Get(), ToTimeout(patience)) != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &overlapped);
    }
  }
  // Even a cancelled transfer must be seen to end before its memory goes.
  DWORD count = 0;
  return GetOverlappedResult(pipe, &overlapped, &count, TRUE) ? count : 0;
}

void Send(HANDLE pipe, ByteSpan bytes, Milliseconds patience) {
  while (!bytes.empty()) {
    const ByteSpan piece = bytes.first(std::min(bytes.size(), kPieceSize));
    const DWORD written = Transfer(WriteFile, pipe, piece, patience);
    if (written == 0) return;
    bytes = bytes.subspan(written);
  }
}

// False when the pipe ended before the reply had that length. Memory is taken as the bytes come,
// not on the word of the peer.
bool ReceiveUpTo(size_t length, HANDLE pipe, ZarnLibClient& client, Milliseconds patience) {
  while (client.GetRxLength() < length) {
    const auto room = client.GrowRxBuffer(std::min(length - client.GetRxLength(), kPieceSize));
    const DWORD read = Transfer(ReadFile, pipe, room, patience);
    if (read == 0) return false;
    client.CommitRxBytes(read);
  }
  return true;
}

void Exchange(ZarnLibClient& client, const char* pipe_name, const Wrapper& wrapper,
              Milliseconds patience) {
  const FileHandle pipe = OpenPipe(pipe_name);
  if (!pipe) return client.AttachRxBuffer(AsBytes(kErrorVerb), Attach::Copy);

  ZarnLibClient wrapped;
  wrapped.BeginPacket(wrapper.verb);
  wrapped.AddLong(wrapper.endpoint_field, static_cast<int32_t>(client.Route().endpoint_id));
  wrapped.AppendPacket(client);
  Send(pipe.Get(), wrapped.GetTxBuffer(), patience);

  client.AttachRxBuffer({}, Attach::Copy);
  if (ReceiveUpTo(kPacketHeaderSize, pipe.Get(), client, patience)) {
    ReceiveUpTo(*LengthWordOf(client.GetRxBuffer()), pipe.Get(), client, patience);
  }
}

}  // namespace

void ExchangeThroughCallersPipe(ZarnLibClient& client, const std::string& pipe_name,
                                Milliseconds patience) {
  Exchange(client, pipe_name.c_str(), kCallersWrapper, patience);
}

void ExchangeThroughServicePipe(ZarnLibClient& client) {
  Exchange(client, kServicePipeName, kServiceWrapper, kPipePatience);
}

}  // namespace quorvanta
