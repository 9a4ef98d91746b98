#include "protocol/transport/query_exchange/packet_files.h"

#include <atomic>

#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/diagnostics/flow_error.h"

namespace quorvanta {
namespace {

constexpr wchar_t kSpillFolder[] = L"qzxtemp\\";
constexpr int kSpillTries = 20;
constexpr Milliseconds kSpillPause{20};
constexpr int kFailuresReported = 10;

// In full, because the service has a current directory of its own. Empty on failure.
std::wstring SpillFolder() {
  std::wstring folder(GetFullPathNameW(kSpillFolder, 0, nullptr, nullptr), L'\0');
  const DWORD length =
      GetFullPathNameW(kSpillFolder, static_cast<DWORD>(folder.size()), folder.data(), nullptr);
  folder.resize(length < folder.size() ? length : 0);
  return folder;
}

std::string NewSpillName() {
  static constinit std::atomic<int32_t> counter = 0;
  return StringPrintf("QETfr_%d_%d_%d.reqdata", static_cast<int32_t>(GetCurrentProcessId()),
                      static_cast<int32_t>(GetCurrentThreadId()), ++counter);
}

std::unique_ptr<ZarnLibClient> ReadPacket(const std::wstring& path) {
  const std::optional<std::string> contents = ReadFileContents(path);
  if (!contents) return nullptr;
  ByteReader reader(AsBytes(*contents));
  const std::optional<ByteSpan> packet = TakePacket(reader);
  if (!packet) {
    SetLastError(ERROR_HANDLE_EOF);
    return nullptr;
  }
  auto client = std::make_unique<ZarnLibClient>();
  client->AttachTxBuffer(*packet, Attach::Copy);
  return client;
}

}  // namespace

std::optional<std::wstring> WriteSpillFile(ByteSpan request) {
  const std::wstring folder = SpillFolder();
  if (folder.empty()) return std::nullopt;
  const std::wstring path = folder + WidenBytes(NewSpillName());
  for (int attempt = 0; attempt < kSpillTries; ++attempt) {
    if (ReplaceFileContents(path, AsText(request))) return path;
    CreateDirectoryW(folder.c_str(), nullptr);
    SleepFor(kSpillPause);
  }
  return std::nullopt;
}

std::unique_ptr<ZarnLibClient> TakePacketFile(std::string_view path, const FileRetries& retries) {
  const std::wstring wide_path = AnsiToWide(path);
  for (int attempt = 0; attempt < retries.tries; ++attempt) {
    if (std::unique_ptr<ZarnLibClient> client = ReadPacket(wide_path)) {
      DeleteFileW(wide_path.c_str());
      return client;
    }
    if (retries.flow_id != 0 && attempt < kFailuresReported) RSFlow_ErrorGle(retries.flow_id);
    SleepFor(retries.pause);
  }
  return nullptr;
}

}  // namespace quorvanta
