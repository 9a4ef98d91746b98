#pragma once

#include <string_view>

#include "foundation/system/clock.h"

namespace quorvanta {

class JsonWriter;

// Lists a pinboard's GET in the statistics for as long as this object exists.
class [[nodiscard]] ActiveNetworkCall {
 public:
  // The text must outlive this object.
  explicit ActiveNetworkCall(std::wstring_view url);
  ActiveNetworkCall(const ActiveNetworkCall&) = delete;
  ActiveNetworkCall& operator=(const ActiveNetworkCall&) = delete;
  ~ActiveNetworkCall();

  void WriteJson(JsonWriter& json) const;

 private:
  const std::wstring_view url_;
  const TickTime start_ = TickClock::now();
};

// Adds the running calls, if there are any, to the open object. Any thread may call it.
void ServerList_WriteNetworkJson(JsonWriter& json);

}  // namespace quorvanta
