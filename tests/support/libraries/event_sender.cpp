// Stands in for the event sender, once a test has copied it to that library's name.

#include "foundation/system/slot_table.h"
#include "tests/support/event_listener.h"

using namespace quorvanta;

extern "C" __declspec(dllexport) int Pelvane_SendToTUEV2(void*, const uint8_t* packet, int length,
                                                         int, int source, const uint8_t* service_id,
                                                         void*, void*) {
  const auto listener =
      reinterpret_cast<test::EventListener*>(VekpIndex_Get(test::kEventListenerSlot));
  listener(ByteSpan(packet, length), source, ByteSpan(service_id, 16));
  return 0;
}
