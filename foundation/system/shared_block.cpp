#include "foundation/system/shared_block.h"

#include <algorithm>
#include <utility>

namespace quorvanta {
namespace {

static_assert(sizeof(SharedTable) == 24);

constexpr uint32_t kVersion = 1;
constexpr uint64_t kRoomPerEntry = sizeof(SharedTable::Entry) + sizeof(uint32_t);
constexpr uint64_t kGranule = 512;

SharedTable::Entry* FirstEntry(SharedTable& table) {
  return reinterpret_cast<SharedTable::Entry*>(&table + 1);
}

}  // namespace

std::optional<SharedMemory> RSSharedBlock_Create(uint32_t count, uint32_t extra) {
  const uint64_t needed = sizeof(SharedTable) + count * kRoomPerEntry + extra;
  const uint64_t rounded = (needed / kGranule + 1) * kGranule;
  if (!std::in_range<uint32_t>(rounded)) return std::nullopt;
  const auto size = static_cast<uint32_t>(rounded);

  std::optional<SharedMemory> block = SharedMemory::OpenOrCreate(L"", size);
  if (block) *static_cast<SharedTable*>(block->Data()) = {kVersion, count, size, block->Mapping()};
  return block;
}

SharedTable::Entry* RSSharedTable_At(SharedTable& table, uint32_t index) {
  return index < table.count ? FirstEntry(table) + index : nullptr;
}

SharedTable::Entry* RSSharedTable_End(SharedTable& table) {
  return FirstEntry(table) + table.count;
}

KernelHandle RSEvent_Create() { return KernelHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr)); }

bool RSAppendBuffer_Append(AppendBuffer& buffer, ByteSpan bytes) {
  if (buffer.used + bytes.size() > buffer.storage.size()) return false;
  std::ranges::copy(bytes, buffer.storage.begin() + buffer.used);
  buffer.used += bytes.size();
  ++buffer.entries;
  return true;
}

}  // namespace quorvanta
