#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "addin/excel/calling_cell.h"
#include "addin/pinboard/pinboard_request.h"

namespace quorvanta {

class ServerProfile;

// What has happened to a request. The statistics show these bits as "df".
enum class RequestEvent : uint32_t {
  QueuedOnShard = 0x1,
  SentToNetwork = 0x2,
  Dropped = 0x4,
  ReplyNotDecoded = 0x10,
  NoNodeAnswered = 0x20,
  TakenByWorker = 0x80,
};

// A request that outlives its worksheet call. It owns the request's texts and its handle, and is
// listed in the statistics while it exists. Belongs to one queue or one worker at a time.
class ActivePinboard {
 public:
  // Asks Excel for the calling cell, so it must run inside the worksheet function.
  ActivePinboard(PinboardRequest request, const ServerProfile& profile);
  ActivePinboard(const ActivePinboard&) = delete;
  ActivePinboard& operator=(const ActivePinboard&) = delete;
  ~ActivePinboard();

  PinboardRequest& Request() { return request_; }
  void Note(RequestEvent event) { history_ |= static_cast<uint32_t>(event); }

  // Any thread may call this.
  void WriteJson(JsonWriter& json) const;

 private:
  void CopyTexts();

  std::string texts_;  // What the request's query points into.
  PinboardRequest request_;
  const ServerProfile& profile_;
  const CallingCell caller_ = GetCallingCell();
  std::atomic<uint32_t> history_ = 0;
};

// Adds the requests that are waiting or being served, if there are any, to the open object.
void ActivePinboards_WriteJson(JsonWriter& json);

}  // namespace quorvanta
