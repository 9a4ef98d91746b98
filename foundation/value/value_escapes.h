#pragma once

#include <cstdint>
#include <string>

namespace quorvanta {

// Appends the JSON escape of the character whose number is `byte`.
void ZarnLibValue_JsonEscapeByte(std::string& out, uint8_t byte);

}  // namespace quorvanta
