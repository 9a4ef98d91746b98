// Packets as text, for logs and reports. Nothing reads these texts back. Rendering never fails: it
// shows what it can of a damaged packet.
#pragma once

#include <cstdio>
#include <string>

#include "protocol/packet/field_walker.h"

namespace quorvanta {

enum class RenderStyle {
  Plain,
  Raw,          // Packets behind a field 120 are opaque, and shown as Base64.
  Appendix,     // XML: the fields of an "APPT" packet carry its numbers in their names.
  ListNames,    // XML: a field from a named list takes its name.
  SchemaNames,  // XML: a field takes the name that a "DMEF" record gives its id.
};

// A run of packets that lie back to back, as XML-like text on one line. `schema` is the packet that
// holds the "DMEF" records.
std::string RenderXml(ByteSpan packets, RenderStyle style = RenderStyle::Plain,
                      ByteSpan schema = {});

// One packet as a JSON object, always valid. A root names its verb, and is null when it has none.
std::string RenderJson(ZarnPacket packet, RenderStyle style = RenderStyle::Plain, bool root = true);

// Sixteen bytes to the line: their address, four little-endian words, and the characters.
void ZarnLib_DumpHex(std::FILE* file, ByteSpan bytes);

}  // namespace quorvanta
