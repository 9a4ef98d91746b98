// How a test hears from the stand-in event sender, libraries/event_sender.cpp: it puts a listener
// in a spare slot of the slot table.
#pragma once

#include "foundation/containers/byte_reader.h"

namespace quorvanta::test {

inline constexpr int kEventListenerSlot = 200;

using EventListener = void(ByteSpan packet, int source, ByteSpan service_id);

}  // namespace quorvanta::test
