#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "addin/excel/async_call.h"
#include "addin/selection/fixed_rows.h"
#include "addin/selection/selection_definition.h"

namespace quorvanta {

class SelectionQuery;
class ServerProfile;

// What a cell asks for. When any of it changes, the cell gets a new selection.
struct SelectionArguments {
  const ServerProfile* server = nullptr;  // The one that the call is to use. Never null.
  std::string select;
  std::string filter_1;
  std::string filter_2;
  std::string server_override;

  bool operator==(const SelectionArguments&) const = default;
};

// A named table of rows, which other formulas find by the key at the end of its cell's text. Only
// its query changes after it has been made. Any thread may call it.
class DataSelection {
 public:
  // The test selection, a built-in one, or one that the reference data defines as it stands. Any
  // other is made too, but is not usable.
  static std::shared_ptr<const DataSelection> Create(SelectionArguments arguments);

  // Whether Create looks the Select text up in the reference data.
  static bool ReadsReferenceData(std::string_view select);

  // The products of that server, for formulas that name them in place of a selection's cell.
  static std::shared_ptr<const DataSelection> CreateShortcut(const ServerProfile& server);

  explicit DataSelection(SelectionArguments arguments);
  DataSelection(const DataSelection&) = delete;
  DataSelection& operator=(const DataSelection&) = delete;

  const SelectionArguments& Arguments() const { return arguments_; }

  // Begins with the only "|" in it.
  const std::string& Key() const { return key_; }

  // The description, the status as it is now, and the key.
  std::wstring DisplayText() const;

  bool IsUsable() const { return fixed_rows_ || query_; }

  // Whether its fetch failed, long enough ago for a new selection to take its place.
  bool IsDueForRetry() const;

  // These answer the call, now or when its data has come.
  void GetValue(std::string_view field, std::string_view index_type, std::string_view index,
                AsyncCall call) const;
  void GetBulkArray(std::string_view rows, std::string_view columns, AsyncCall call) const;

 private:
  void CreateTestRows();
  bool CreateBuiltinQuery();
  bool CreateFromJson();
  void CreateQuery(SelectionDefinition definition);

  const SelectionArguments arguments_;
  const std::string key_;
  std::string description_ = "Invalid. Still Creating";  // In UTF-8.

  // At most one of the two.
  std::optional<FixedRows> fixed_rows_;
  std::shared_ptr<SelectionQuery> query_;
};

}  // namespace quorvanta
