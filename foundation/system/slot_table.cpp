#include "foundation/system/slot_table.h"

#include <array>
#include <atomic>
#include <cstdint>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/last_error.h"
#include "foundation/system/shared_memory.h"

namespace quorvanta {
namespace {

using Slot = std::atomic<uintptr_t>;
static_assert(sizeof(Slot) == sizeof(uint64_t) && Slot::is_always_lock_free);

using VekpIndex = std::array<Slot, kSlotCount>;

constexpr int kLastThreadSlot = kDebugFrameSlot;

VekpIndex* MapNamed(const wchar_t* prefix) {
  std::optional<SharedMemory> memory = SharedMemory::OpenOrCreate(
      prefix + std::to_wstring(GetCurrentProcessId()), sizeof(VekpIndex));
  return memory ? static_cast<VekpIndex*>(memory->KeepForever()) : nullptr;
}

// A thread slot holds the index of its thread-local storage, and 0 until somebody gives it one.
DWORD StorageIndex(const Slot& slot) { return static_cast<DWORD>(slot.load()); }

void GiveStorage(Slot& slot) {
  if (slot != 0) return;
  DWORD index = TlsAlloc();
  if (index == 0) index = TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) return;
  uintptr_t none = 0;
  if (!slot.compare_exchange_strong(none, index)) TlsFree(index);
}

// The system hands new memory out zeroed, so modules that arrive together cannot undo each other.
VekpIndex* MapTable() {
  VekpIndex* table = MapNamed(L"Global\\VekpIndex_");
  // Most users may not create names in the global namespace.
  if (!table) table = MapNamed(L"VekpIndexProc_");
  if (table) GiveStorage((*table)[kDebugFrameSlot]);
  return table;
}

Slot* FindSlot(int slot) {
  static constinit SlimLock lock;
  static constinit std::atomic<VekpIndex*> table = nullptr;

  if (slot <= 0 || slot >= kSlotCount) return nullptr;
  if (!table) {
    const ExclusiveLock held(lock);
    if (!table) table = MapTable();
  }
  return table ? &(*table)[slot] : nullptr;
}

}  // namespace

void* VekpIndex_Get(int slot) {
  const LastErrorKeeper keep_last_error;
  const Slot* const found = FindSlot(slot);
  if (!found) return nullptr;
  if (slot > kLastThreadSlot) return reinterpret_cast<void*>(found->load());
  const DWORD index = StorageIndex(*found);
  return index != 0 ? TlsGetValue(index) : nullptr;
}

void VekpIndex_Set(int slot, void* value) {
  const LastErrorKeeper keep_last_error;
  Slot* const found = FindSlot(slot);
  if (!found) return;
  if (slot > kLastThreadSlot) {
    found->store(reinterpret_cast<uintptr_t>(value));
    return;
  }
  GiveStorage(*found);
  if (const DWORD index = StorageIndex(*found)) TlsSetValue(index, value);
}

bool VekpIndex_SetIfEmpty(int slot, void* value) {
  const LastErrorKeeper keep_last_error;
  Slot* const found = slot > kLastThreadSlot ? FindSlot(slot) : nullptr;
  uintptr_t empty = 0;
  return found && found->compare_exchange_strong(empty, reinterpret_cast<uintptr_t>(value));
}

}  // namespace quorvanta
