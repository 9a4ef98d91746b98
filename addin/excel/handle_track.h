// Which request may answer which call. Excel reuses handles, so an answer is given only while this
// map still ties the handle to the request that has it. Any thread may call anything here, holding
// any lock: the map's own lock is always the innermost.
#pragma once

#include <optional>

#include "addin/excel/xloper.h"

namespace quorvanta {

class JsonWriter;

// Excel frees the handle argument when the call returns, so it is kept by value.
class AsyncHandle {
 public:
  explicit AsyncHandle(const XLOPER12& argument) : copy_(argument) {}

  // What tells this handle from others. It is never followed.
  const void* Id() const { return copy_.val.bigdata.hdata; }

  const XLOPER12& Oper() const { return copy_; }

 private:
  XLOPER12 copy_;
};

// The address of a request, or null while the worksheet function itself holds the call.
using HandleOwner = const void*;

// Enters the handle without an owner, untying any request that had it.
void HandleTrack_Begin(const AsyncHandle& handle);

// What a new call does instead: unties any request that has the handle, as HandleTrack_Begin does,
// but leaves a handle that is not in the map out of it, so that a call answered before its function
// returns takes none of the map's locks. True when the handle was in the map: it stays, without an
// owner. Takes no lock while the handle's part of the map is empty.
bool HandleTrack_Untie(const AsyncHandle& handle) noexcept;

// Whether the handle is tied to this owner, none included. False, with the miss counted, when not.
bool HandleTrack_Is(const AsyncHandle& handle, HandleOwner owner);

// HandleTrack_Is and HandleTrack_End in one step: removes the handle when it is tied to this owner,
// which may then answer: once answered, Excel may give the handle to a new call. False, with the
// miss counted, when it is not.
bool HandleTrack_TakeToAnswer(const AsyncHandle& handle, HandleOwner owner);

// Ties a handle that has no owner.
bool HandleTrack_Claim(const AsyncHandle& handle, HandleOwner owner);

// Removes the handle when it is tied to this owner. Counts the miss when it is not.
void HandleTrack_End(const AsyncHandle& handle, HandleOwner owner);

// Nothing when the handle is not in the map. Unlike the others, it counts nothing.
std::optional<HandleOwner> HandleTrack_Owner(const AsyncHandle& handle);

// Adds the handles in the map and the counts of failed operations to the open object.
void HandleTrack_WriteJson(JsonWriter& json);

}  // namespace quorvanta
