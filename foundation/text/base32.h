// The two base-32 forms of the library, which differ in their last six characters.
#pragma once

#include <string>
#include <string_view>

#include "foundation/containers/byte_reader.h"

namespace quorvanta {

inline constexpr std::string_view kIdentifierAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ379845";

// Five bits a character, the highest first, over kIdentifierAlphabet and without padding.
std::string UniqueId_Base32Encode(ByteSpan bytes);

// The whole bytes in a text over kIdentifierAlphabet. Other characters count as 'A'.
std::string DecodeIdentifierText(std::string_view text);

// The form of compact dates: the 32-bit number that `digits` spell, in the fewest characters.
std::string RSText_NumberToBase32(std::string_view digits);

// One character for each of the first ten pairs of `digits`; '?' for a pair above 31.
std::string RSText_DigitPairsToBase32(std::string_view digits);

}  // namespace quorvanta
