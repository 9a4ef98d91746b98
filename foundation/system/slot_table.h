// A table of pointers that all modules of one process share, through a mapping named after the
// process. It is how sibling libraries find each other's hooks. Any thread may call; the thread's
// last error is left as it was.
#pragma once

namespace quorvanta {

// Slots 1 to 10 hold a value for each thread, the higher ones one value for the process.
inline constexpr int kDebugFrameSlot = 10;
inline constexpr int kQueryExchangeSlot = 64;
inline constexpr int kFlowErrorHookSlot = 92;
inline constexpr int kDebugHelpSemaphoreSlot = 112;
inline constexpr int kSlotCount = 512;

// Null for a slot that was never set or does not exist.
void* VekpIndex_Get(int slot);

// Slot 0 and slots that do not exist are ignored.
void VekpIndex_Set(int slot, void* value);

// Fills a slot of the process unless it is filled already. False when `value` was not stored.
bool VekpIndex_SetIfEmpty(int slot, void* value);

}  // namespace quorvanta
