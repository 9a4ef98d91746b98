#include <algorithm>
#include <cstring>

#include "foundation/system/stream.h"
#include "foundation/text/string_printf.h"
#include "protocol/packet/packet_text.h"

namespace quorvanta {
namespace {

constexpr size_t kBytesPerLine = 16;

std::string LineText(ByteSpan line) {
  std::string text = PointerText(line.data()) + ' ';
  for (size_t at = 0; at < line.size(); at += sizeof(uint32_t)) {
    uint32_t word = 0;
    std::memcpy(&word, &line[at], std::min(sizeof word, line.size() - at));
    text += StringPrintf("%8.8x ", word);
  }
  for (const char letter : AsText(line)) text += letter >= ' ' && letter <= '~' ? letter : '.';
  return text + '\n';
}

}  // namespace

void ZarnLib_DumpHex(std::FILE* file, ByteSpan bytes) {
  WriteText(file, StringPrintf("\nDump Addr=%s Len=%zu\n", PointerText(bytes.data()).c_str(),
                               bytes.size()));
  for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    WriteText(file, LineText(bytes.subspan(at, std::min(kBytesPerLine, bytes.size() - at))));
  }
}

}  // namespace quorvanta
