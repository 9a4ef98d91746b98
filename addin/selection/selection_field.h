#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "addin/selection/column.h"
#include "addin/selection/key_index.h"
#include "addin/selection/retry_timer.h"
#include "foundation/sync/lazy.h"

namespace quorvanta {

enum class FieldState {
  NotLoaded,
  Loading,
  Loaded,
  Unknown,  // The server has no such field.
  Failed,   // The server gave no usable answer, so the field may be fetched again.
};

// One named column of a selection. Its loader hands the values over whole and they never change, so
// any thread reads them without a lock. Until then the field has no rows.
class SelectionField {
 public:
  SelectionField(std::string_view name, FieldState state) : name_(name), state_(state) {}

  const std::string& Name() const { return name_; }
  FieldState State() const { return state_; }

  // Whether a loader has yet to say what the field holds.
  bool IsPending() const;

  const Column& Values() const;

  // The first row whose value equals the key, which is read as the field's kind asks.
  std::optional<size_t> FindRow(std::string_view key) const;

  size_t CountDuplicates() const;

  // Whether two rows may hold the same value. A text may also repeat in another case.
  bool MayRepeatValues() const;

  // True for the one caller that is to load the field, which it must then settle with one of the
  // three below. A field that failed is to be loaded again after a while.
  bool BeginLoad();

  void SetLoaded(Column values);
  void SetUnknown() { state_ = FieldState::Unknown; }
  void SetFailed();

 private:
  const KeyIndex& Index() const;

  const std::string name_;
  std::atomic<FieldState> state_;
  RetryTimer retry_;
  Column values_;
  Lazy<KeyIndex> index_;
  Lazy<size_t> duplicates_;
  Lazy<bool> may_repeat_;
};

}  // namespace quorvanta
