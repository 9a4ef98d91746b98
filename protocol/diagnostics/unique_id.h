// Identifiers: 32 characters that no other computer, thread or moment gives. Any thread may call.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/system/win32.h"

namespace quorvanta {

inline constexpr size_t kUniqueIdLength = 32;

// The bytes behind an identifier.
using UniqueIdRecord = std::array<uint8_t, 20>;

// What a record is made of.
struct UniqueIdParts {
  SYSTEMTIME utc;
  std::array<uint8_t, 6> host;
  uint32_t thread_id;
  uint32_t counter;

  UniqueIdRecord ToRecord() const;
};

// A fresh record: the time, this computer, this thread and the next value of a counter.
UniqueIdRecord UniqueId_Fill();

// The text of a fresh record. It begins with 'K'.
std::string UniqueId_New();
void UniqueId_NewText(std::span<char, kUniqueIdLength + 1> terminated_text);

// A fresh record under a cover of random bits. Server profiles and nodes are named by these.
std::string UniqueId_AsString();

// Always the same for the same text. It begins with 'M'.
std::string UniqueId_FromText(std::string_view text);

// A readable identifier: "FIX", a prefix of up to 15 characters, and at its end the end of `tail`.
std::string UniqueId_MakeFixed(std::string_view prefix, std::string_view tail);

}  // namespace quorvanta
