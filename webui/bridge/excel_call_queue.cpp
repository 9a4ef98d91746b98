/*
 * Hands requests to Excel's thread and outcomes back, with one lock over the queue and the
 * records. Call queues a shared record and sleeps; RunOldest takes it out, executes it, fills in
 * the outcome and wakes all waiters, each of which checks its own record.
 */
#include "webui/bridge/excel_call_queue.h"

#include "foundation/system/exception_barrier.h"
#include "foundation/system/immortal.h"

namespace quorvanta {

ExcelCallOutcome ExcelCallQueue::Call(std::string request, WhileClosed while_closed) {
  const auto record = std::make_shared<ExcelCallRecord>(ExcelCallRecord{std::move(request)});
  const ExclusiveLock hold(lock_);
  if (!open_ && while_closed == WhileClosed::GiveUp) return {};

  pending_.push_back(record);
  if (!finished_.WaitFor(hold, patience_, [&] { return record->done; })) {
    // Finds nothing if RunOldest has already taken the record; the caller then leaves with the
    // default outcome.
    std::erase(pending_, record);
  }
  return std::move(record->outcome);
}

void ExcelCallQueue::Open() {
  const ExclusiveLock hold(lock_);
  open_ = true;
}

void ExcelCallQueue::Close() {
  const ExclusiveLock hold(lock_);
  open_ = false;
  // These were never run, so their waiters get the default outcome, kHttpBadRequest.
  for (const Record& record : pending_) record->done = true;
  pending_.clear();
  finished_.WakeAll();
}

bool ExcelCallQueue::RunOldest(const std::function<ExcelCallOutcome(const std::string&)>& execute) {
  const Record record = TakeOldest();
  if (!record) return false;

  ExcelCallOutcome outcome;
  RunGuarded([&] { outcome = execute(record->request); });

  const ExclusiveLock hold(lock_);
  record->outcome = std::move(outcome);
  record->done = true;
  finished_.WakeAll();
  return true;
}

ExcelCallQueue::Record ExcelCallQueue::TakeOldest() {
  const ExclusiveLock hold(lock_);
  if (pending_.empty()) return nullptr;
  const Record oldest = pending_.front();
  pending_.pop_front();
  return oldest;
}

ExcelCallQueue& TheExcelCallQueue() {
  static Immortal<ExcelCallQueue> queue;
  return *queue;
}

}  // namespace quorvanta
