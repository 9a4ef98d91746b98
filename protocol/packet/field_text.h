// What the XML and the JSON rendering have in common.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/packet/packet_text.h"

namespace quorvanta {

inline constexpr std::string_view kUnknownFieldText = "??????";

// Of the types that are one number.
std::optional<std::string> NumberText(const ZarnField& field);

// Of the types that are several: dates and rows of 32-bit words.
std::optional<std::string> NumberListText(const ZarnField& field);

// The number by which an "APPE" packet is named in place of its verb.
std::optional<int32_t> AppendixNumber(ZarnPacket packet);

bool StartsRawPart(const ZarnField& field, RenderStyle style);
bool IsScrambledPacket(const ZarnField& field);

// All of a packet behind its header, as Base64.
std::string OpaqueText(ZarnPacket packet);

}  // namespace quorvanta
