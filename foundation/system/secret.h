// Texts that nobody else can know, for proving where a request comes from. Any thread may call
// these.
#pragma once

#include <string>
#include <string_view>

namespace quorvanta {

// 256 bits from the system's generator for keys, as 64 lower-case hexadecimal digits. Empty when
// the system gives none, and an empty secret matches nothing.
std::string NewSecret();

// Whether a text that came from outside is the secret. It takes as long wherever they differ, so
// the time of an answer does not tell how much of a guess was right.
bool IsSecret(std::string_view guess, std::string_view secret);

}  // namespace quorvanta
