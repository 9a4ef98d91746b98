// The two base-32 forms of the library, which differ in their last six characters.
#pragma once

#include <string>
#include <string_view>

namespace quorvanta {

inline constexpr std::string_view kIdentifierAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ379845";

// The whole bytes in a text over kIdentifierAlphabet. Other characters count as 'A'.
std::string DecodeIdentifierText(std::string_view text);

// The form of compact dates: the 32-bit number that `digits` spell, in as few characters as it
// needs.
std::string RSText_NumberToBase32(std::string_view digits);

// One character for each of the first ten pairs of `digits`; '?' for a pair above 31.
std::string RSText_DigitPairsToBase32(std::string_view digits);

}  // namespace quorvanta
