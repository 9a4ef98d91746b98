#include "addin/config/error_list.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <unordered_map>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/text/json.h"

namespace quorvanta {
namespace {

class ExcelErrorEntry {
 public:
  explicit ExcelErrorEntry(std::string_view message) : message_(message) {}

  std::string_view Message() const { return message_; }

  // Counts one occurrence. `cell` may be empty.
  void Touch(const std::string& cell) {
    ++count_;
    if (cell.empty()) return;
    const ExclusiveLock changing(cells_lock_);
    if (cells_.size() < kMaxCellsPerError && std::ranges::find(cells_, cell) == cells_.end()) {
      cells_.push_back(cell);
    }
  }

  void WriteJson(JsonWriter& json) const {
    json.StartObject();
    json.Member("msg", message_);
    json.Member("cnt", count_.load());
    if (const SharedLock reading(cells_lock_); !cells_.empty()) {
      json.StartArray("cells");
      for (const std::string& cell : cells_) json.Value(cell);
      json.EndArray();
    }
    json.EndObject();
  }

 private:
  const std::string message_;
  std::atomic<uint32_t> count_ = 0;
  mutable SlimLock cells_lock_;  // Taken after the list's lock.
  std::vector<std::string> cells_;
};

struct ErrorList {
  SlimLock lock;
  std::deque<ExcelErrorEntry> entries;  // A deque never moves them, so the index may point at them.
  std::unordered_map<std::string_view, ExcelErrorEntry*> by_message;
};

ErrorList& TheErrorList() {
  static Immortal<ErrorList> list;
  return *list;
}

// The caller of these two holds the list's lock, in either mode.
ExcelErrorEntry* ExcelErrors_Find(const ErrorList& list, std::string_view message) {
  const auto found = list.by_message.find(message);
  return found == list.by_message.end() ? nullptr : found->second;
}

bool ExcelErrors_TouchEntry(const ErrorList& list, std::string_view message,
                            const std::string& cell) {
  ExcelErrorEntry* const entry = ExcelErrors_Find(list, message);
  if (entry) entry->Touch(cell);
  return entry != nullptr;
}

void Record(std::string_view message, const std::string& cell) {
  ErrorList& list = TheErrorList();
  if (const SharedLock reading(list.lock); ExcelErrors_TouchEntry(list, message, cell)) return;

  const ExclusiveLock adding(list.lock);
  if (ExcelErrors_TouchEntry(list, message, cell)) return;  // Another thread was quicker.
  ExcelErrorEntry& entry = list.entries.emplace_back(message);
  entry.Touch(cell);
  list.by_message.emplace(entry.Message(), &entry);
}

}  // namespace

void ExcelErrors_Add(std::string_view message) { Record(message, {}); }

void ExcelErrors_AddForCell(std::string_view message, const CallingCell& caller) {
  Record(message, caller.cell.empty() ? std::string() : caller.sheet + "!" + caller.cell);
}

std::string ExcelErrors_ToJson() {
  ErrorList& list = TheErrorList();
  JsonWriter json;
  json.StartObject();
  json.StartObject("data");
  json.StartArray("errors");
  {
    const SharedLock reading(list.lock);
    for (const ExcelErrorEntry& entry : list.entries) entry.WriteJson(json);
  }
  json.EndArray();
  json.EndObject();
  json.EndObject();
  return json.Text();
}

}  // namespace quorvanta
