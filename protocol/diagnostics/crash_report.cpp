#include "protocol/diagnostics/crash_report.h"

#include <optional>
#include <string>

#include "foundation/system/clock.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/system/module.h"
#include "foundation/system/stream.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/diagnostics/debug_frame.h"

namespace quorvanta {
namespace {

constexpr Milliseconds kTimeToReachDisk{2000};
constexpr size_t kMostDebugFrames = 9000;

// The kernel does the reading, so a bad address only fails the call.
template <typename T>
std::optional<T> ReadIfReadable(uintptr_t address) {
  T value;
  if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address), &value,
                         sizeof value, nullptr)) {
    return std::nullopt;
  }
  return value;
}

MEMORY_BASIC_INFORMATION RegionAt(uintptr_t address) {
  MEMORY_BASIC_INFORMATION region{};
  VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof region);
  return region;
}

std::string AddressText(uintptr_t address) {
  return PointerText(reinterpret_cast<const void*>(address));
}

unsigned Low32(DWORD64 word) { return static_cast<unsigned>(word); }

struct SectionPlace {
  unsigned section;  // Counted from 1.
  unsigned offset;
};

std::optional<SectionPlace> FindSection(uintptr_t module, uintptr_t address) {
  const auto dos_header = ReadIfReadable<IMAGE_DOS_HEADER>(module);
  if (!dos_header || dos_header->e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
  const uintptr_t headers_address = module + dos_header->e_lfanew;
  const auto headers = ReadIfReadable<IMAGE_NT_HEADERS>(headers_address);
  if (!headers || headers->Signature != IMAGE_NT_SIGNATURE) return std::nullopt;

  const uintptr_t table = headers_address + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                          headers->FileHeader.SizeOfOptionalHeader;
  for (unsigned index = 0; index < headers->FileHeader.NumberOfSections; ++index) {
    const auto section =
        ReadIfReadable<IMAGE_SECTION_HEADER>(table + index * sizeof(IMAGE_SECTION_HEADER));
    if (!section) break;
    const uintptr_t offset = address - module - section->VirtualAddress;
    if (offset < std::max(section->SizeOfRawData, section->Misc.VirtualSize)) {
      return SectionPlace{index + 1, Low32(offset)};
    }
  }
  return std::nullopt;
}

// The section, the offset in it and the module: what a linker's map file is searched by.
std::string DescribeCodeAddress(uintptr_t address) {
  const auto module = static_cast<HMODULE>(RegionAt(address).AllocationBase);
  const std::string path = module ? WideToAnsi(ModulePath(module)) : std::string();
  const std::optional<SectionPlace> place =
      path.empty() ? std::nullopt : FindSection(reinterpret_cast<uintptr_t>(module), address);
  if (!place) return "0000:00000000 UNKNOWN MODULE";
  return StringPrintf("%04X:%08X %s", place->section, place->offset, path.c_str());
}

// What a frame pointer points to.
struct FrameLink {
  uintptr_t caller_frame;
  uintptr_t return_address;
};

// Frames lie in plain writable memory. That rules out guard pages, which a mere read would spend.
bool CanBeFrame(uintptr_t frame) {
  constexpr uintptr_t kAlignment = 4;
  return frame % kAlignment == 0 && RegionAt(frame).Protect == PAGE_READWRITE &&
         RegionAt(frame + sizeof(FrameLink) - 1).Protect == PAGE_READWRITE;
}

// A caller's frame lies higher up the stack, so the walk cannot go round in a circle.
std::optional<FrameLink> FindCaller(uintptr_t frame) {
  const auto link = CanBeFrame(frame) ? ReadIfReadable<FrameLink>(frame) : std::nullopt;
  if (link && link->caller_frame > frame && CanBeFrame(link->caller_frame)) return link;
  return std::nullopt;
}

void WriteDebugFrames(std::FILE* file) {
  WriteText(file, "QeDebug FlowDataBase\n");
  const auto write = [file](const ZarnLibClient& frame) {
    WriteText(file, "\n" + frame.ToXml() + "\n");
  };
  if (!RunGuarded([&] { ForEachDebugFramePacket(kMostDebugFrames, write); })) {
    WriteText(file, "#QeDebug FlowDataBase Exception\n");
  }
}

void WriteReport(std::string_view message, const void* destination, int64_t destination_length,
                 const void* source, int64_t source_length) {
  const Stream file = OpenStream(StringPrintf("CrashPre_%lu.txt", GetCurrentProcessId()), "w+");
  if (!file) return;
  // Each line is out of the process before the next one can bring it down.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);

  WriteText(file.get(), "*********************************\n" + std::string(message) + "\n\n");
  WriteText(file.get(),
            StringPrintf("Pid=%lu Tid=%8.8lx\n", GetCurrentProcessId(), GetCurrentThreadId()));
  WriteText(file.get(), StringPrintf("pTrg=%s TrgLen=%lld pSrc=%s SrcLen=%lld\n",
                                     PointerText(destination).c_str(), destination_length,
                                     PointerText(source).c_str(), source_length));
  WriteDebugFrames(file.get());

  CONTEXT context{};
  RtlCaptureContext(&context);
  RSCrash_WriteRegisters(file.get(), context);
}

}  // namespace

void RSCrash_WritePreReport(std::string_view message, const void* destination,
                            int64_t destination_length, const void* source,
                            int64_t source_length) noexcept {
  RunGuarded([&] { WriteReport(message, destination, destination_length, source, source_length); });
  std::fflush(nullptr);
  SleepFor(kTimeToReachDisk);
}

void RSCrash_WriteRegisters(std::FILE* file, const CONTEXT& context) {
  const std::string stack = AddressText(context.Rsp);
  WriteText(file,
            StringPrintf("SegGs=%8.8x SegFs=%8.8x SegEs=%8.8x SegDs=%8.8x Esp=%s\n", context.SegGs,
                         context.SegFs, context.SegEs, context.SegDs, stack.c_str()));
  WriteText(file, StringPrintf("Edi=%8.8x Esi=%8.8x Ebx=%8.8x Ecx=%8.8x Eax=%8.8x Edx=%8.8x\n",
                               Low32(context.Rdi), Low32(context.Rsi), Low32(context.Rbx),
                               Low32(context.Rcx), Low32(context.Rax), Low32(context.Rdx)));
  WriteText(
      file,
      StringPrintf("SegSs=%8.8x SegCs=%8.8x EFlags=%8.8lx Ebp=%s Eip=%s Esp=%s EFlags=%8.8lx\n",
                   context.SegSs, context.SegCs, context.EFlags, AddressText(context.Rbp).c_str(),
                   AddressText(context.Rip).c_str(), stack.c_str(), context.EFlags));
  RSCrash_WriteCallStack(file, context);
}

void RSCrash_WriteCallStack(std::FILE* file, const CONTEXT& context) {
  WriteText(file, "\n##Call Stack:\nAddress   Frame     Logical addr  Module\n");
  for (uintptr_t address = context.Rip, frame = context.Rbp; frame != 0;) {
    WriteText(file, AddressText(address) + "  " + AddressText(frame) + "  " +
                        DescribeCodeAddress(address) + "\n");
    const std::optional<FrameLink> caller = FindCaller(frame);
    if (!caller) break;
    address = caller->return_address;
    frame = caller->caller_frame;
  }
  WriteText(file, "\n");
}

}  // namespace quorvanta
