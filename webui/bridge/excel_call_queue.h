#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "foundation/sync/slim_lock.h"
#include "webui/http/web_response.h"

namespace quorvanta {

// What a call came to. As it stands here, it is that of a call that was never run.
struct ExcelCallOutcome {
  int status = kHttpBadRequest;
  std::string reply;    // JSON.
  uint32_t xltype = 0;  // Of what "indirect" gave.
};

// One request of a connection thread to Excel.
struct ExcelCallRecord {
  const std::string request;  // JSON.
  ExcelCallOutcome outcome;
  bool done = false;
};

// What a call does while no wizard is there to run it.
enum class WhileClosed { Wait, GiveUp };

// Excel may be called only on its own thread, and pages are answered on others. Those leave their
// requests here, for the pinboard wizard's timer to run.
class ExcelCallQueue {
 public:
  explicit ExcelCallQueue(Milliseconds patience = std::chrono::seconds(200))
      : patience_(patience) {}

  // Queues the request and waits until it has been run, the queue is closed or the patience is at
  // an end. A request that has not been begun by then never will be. Any thread but Excel's.
  ExcelCallOutcome Call(std::string request, WhileClosed while_closed);

  // --- Excel's thread ---

  void Open();

  // Ends all waits.
  void Close();

  // Runs the oldest request, if there is one. The lock is not held meanwhile.
  bool RunOldest(const std::function<ExcelCallOutcome(const std::string& request)>& execute);

 private:
  // A record is shared, since its waiter may leave while it is being run.
  using Record = std::shared_ptr<ExcelCallRecord>;

  Record TakeOldest();

  const Milliseconds patience_;
  SlimLock lock_;  // Guards all below, and the records.
  Condition finished_;
  std::deque<Record> pending_;
  bool open_ = false;
};

ExcelCallQueue& TheExcelCallQueue();

}  // namespace quorvanta
