#include "protocol/diagnostics/call_stack.h"

#include <dbghelp.h>

#include <string>

#include "foundation/sync/rs_semaphore.h"
#include "foundation/system/slot_table.h"
#include "foundation/text/ascii.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

// The fields of a "STAC" packet. Two of them share an id, and differ by name.
constexpr FieldId kProgramCounterField = 110;
constexpr FieldId kFramePointerField = 111;
constexpr FieldId kNameField = 115;
constexpr FieldId kOffsetField = 116;
constexpr FieldId kSizeField = 117;
constexpr FieldId kFullNameField = 118;
constexpr FieldId kBeyondField = 118;
constexpr FieldId kFirstParameterField = 121;

constexpr const char* kParameterNames[] = {"Param1", "Param2", "Param3", "Param4"};
constexpr DWORD kLongestName = 255;

// The debug-help library is single-threaded, so all modules of the process share one semaphore. It
// is on the heap because it has to outlive the module that made it.
RSSemaphore* FindOrPublishSemaphore() {
  auto own = std::make_unique<RSSemaphore>(1, 1);
  if (!VekpIndex_SetIfEmpty(kDebugHelpSemaphoreSlot, own.get())) {
    if (void* const shared = VekpIndex_Get(kDebugHelpSemaphoreSlot)) {
      return static_cast<RSSemaphore*>(shared);
    }
  }
  return own.release();
}

struct Symbol {
  std::string name;
  uint64_t address = 0;
  uint32_t size = 0;
};

Symbol SymbolAt(uint64_t address) {
  // The name runs on behind the record.
  alignas(IMAGEHLP_SYMBOL64) char storage[sizeof(IMAGEHLP_SYMBOL64) + kLongestName] = {};
  const auto record = new (storage)
      IMAGEHLP_SYMBOL64{.SizeOfStruct = sizeof(IMAGEHLP_SYMBOL64), .MaxNameLength = kLongestName};
  DWORD64 displacement = 0;
  if (!SymGetSymFromAddr64(GetCurrentProcess(), address, &displacement, record)) return {};
  const std::span<const char> name = std::span(storage).subspan(offsetof(IMAGEHLP_SYMBOL64, Name));
  return {std::string(ViewOfBuffer(name)), record->Address, record->Size};
}

std::string Undecorated(const std::string& name) {
  char plain[kLongestName + 1] = {};
  UnDecorateSymbolName(name.c_str(), plain, sizeof plain, UNDNAME_COMPLETE);
  return std::string(ViewOfBuffer(plain));
}

// The fields have room for the low half of an address only.
int32_t Low32(uint64_t word) { return static_cast<int32_t>(word); }

void WriteFrame(ZarnLibClient& packet, const STACKFRAME64& frame) {
  const uint64_t counter = frame.AddrPC.Offset;
  const Symbol symbol = SymbolAt(counter);

  packet.BeginPacket("STAC");
  packet.AddNamedLong(kProgramCounterField, "PC", Low32(counter));
  packet.AddLong(kFramePointerField, Low32(frame.AddrFrame.Offset));
  if (!symbol.name.empty()) {
    const std::string plain_name = Undecorated(symbol.name);
    if (!plain_name.empty()) packet.AddNamedString(kNameField, "FuncName", plain_name);
    packet.AddNamedBytes(kFullNameField, "FuncNameFull", AsBytes(symbol.name));
  }
  if (counter >= symbol.address) {
    const uint64_t offset = counter - symbol.address;
    packet.AddNamedLong(kOffsetField, "FuncOffset", Low32(offset));
    if (offset >= symbol.size) packet.AddNamedLong(kBeyondField, "Beyond", 1);
  }
  packet.AddNamedLong(kSizeField, "FuncSize", Low32(symbol.size));
  for (FieldId index = 0; index < std::size(kParameterNames); ++index) {
    packet.AddNamedLong(kFirstParameterField + index, kParameterNames[index],
                        Low32(frame.Params[index]));
  }
}

ADDRESS64 FlatAddress(uint64_t address) { return {.Offset = address, .Mode = AddrModeFlat}; }

}  // namespace

void RSFlow_CaptureStack(CONTEXT context, ZarnLibClient& client, uint64_t module_address,
                         int most_frames) {
  client.BeginPacket(kArrayVerb);

  static RSSemaphore* const semaphore = FindOrPublishSemaphore();
  const RSSemaphoreLock turn(*semaphore, RSSemaphoreLock::Take::Now);
  if (!turn.IsHeld()) return;

  const HANDLE process = GetCurrentProcess();
  SymInitialize(process, nullptr, TRUE);  // Harmless when it has been done before.
  SymGetModuleBase64(process, module_address != 0 ? module_address : context.Rip);

  STACKFRAME64 frame{.AddrPC = FlatAddress(context.Rip),
                     .AddrFrame = FlatAddress(context.Rbp),
                     .AddrStack = FlatAddress(context.Rsp)};
  // The step that fails is written too, so even a walk that cannot start tells where it stood.
  for (bool stepped = true; stepped && most_frames > 0; --most_frames) {
    stepped = StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, GetCurrentThread(), &frame, &context,
                          nullptr, SymFunctionTableAccess64, SymGetModuleBase64, nullptr);
    ZarnLibClient packet;
    WriteFrame(packet, frame);
    client.AppendPacket(packet);
  }
}

}  // namespace quorvanta
