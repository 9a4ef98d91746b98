/*
 * Makes a selection from its Select text and answers formulas from it. Create tries the test rows,
 * then the built-in definitions, then the reference data; when none of them fits, the selection
 * has neither rows nor a query. GetValue and GetBulkArray hand the call on to the query if there
 * is one, and otherwise answer it at once, from the fixed rows or with a null result.
 */
#include "addin/selection/data_selection.h"

#include <atomic>
#include <utility>

#include "addin/excel/results.h"
#include "addin/selection/reference_data.h"
#include "addin/selection/selection_query.h"
#include "foundation/text/code_page.h"
#include "foundation/text/fields.h"
#include "foundation/text/number_text.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constinit std::atomic<uint32_t> last_sequence = 100;

// The ticks keep a text that was saved with a workbook from naming a selection of a later run.
std::string NewKeyFor(const DataSelection* selection) {
  // An address can come back once its selection is freed, so the sequence number sets selections
  // of one run apart. The atomic increment gives each thread its own number, from 101 on.
  return StringPrintf("|id=%s,%u.0,%llu", PointerText(selection).c_str(), ++last_sequence,
                      GetTickCount64());
}

}  // namespace

DataSelection::DataSelection(SelectionArguments arguments)
    : arguments_(std::move(arguments)), key_(NewKeyFor(this)) {}

std::shared_ptr<const DataSelection> DataSelection::Create(SelectionArguments arguments) {
  const auto selection = std::make_shared<DataSelection>(std::move(arguments));
  if (EqualsNoCase(selection->arguments_.select, "test")) {
    selection->CreateTestRows();
  } else if (!selection->CreateBuiltinQuery() && !selection->CreateFromJson()) {
    selection->description_ = "ERROR. Invalid Selection.";
  }
  return selection;
}

// Follows the order in Create: a case settled there ahead of the reference data has to be ruled
// out here too.
bool DataSelection::ReadsReferenceData(std::string_view select) {
  return !EqualsNoCase(select, "test") && !BuiltInDefinition(select);
}

std::shared_ptr<const DataSelection> DataSelection::CreateShortcut(const ServerProfile& server) {
  return Create({.server = &server, .select = "products"});
}

void DataSelection::CreateTestRows() {
  description_ = "Test Selection.";
  fixed_rows_.emplace(this);
}

bool DataSelection::CreateBuiltinQuery() {
  std::optional<SelectionDefinition> definition = BuiltInDefinition(arguments_.select);
  if (definition) CreateQuery(std::move(*definition));
  return IsUsable();
}

bool DataSelection::CreateFromJson() {
  std::optional<SelectionDefinition> definition = RefData_FindDefinition(arguments_.select);
  if (definition) CreateQuery(std::move(*definition));
  return IsUsable();
}

void DataSelection::CreateQuery(SelectionDefinition definition) {
  // Copied first, because the next statement moves the definition away.
  description_ = definition.description;
  query_ = SelectionQuery::Configure(*arguments_.server, arguments_.select, std::move(definition));
}

std::wstring DataSelection::DisplayText() const {
  std::string text;
  // Empty parts are skipped, so the test selection, which has no query, reads "Test Selection. "
  // and then the key.
  for (const std::string& part : {description_, query_ ? query_->Status() : std::string()}) {
    if (!part.empty()) text += part + ' ';
  }
  return Utf8ToWide(text + key_);
}

bool DataSelection::IsDueForRetry() const { return query_ && query_->IsDueForRetry(); }

void DataSelection::GetValue(std::string_view field, std::string_view index_type,
                             std::string_view index, AsyncCall call) const {
  if (query_) {
    query_->GetValue(field, index_type, index, std::move(call));
  } else {
    // The test rows take no notice of the field or the index type.
    call.Answer(fixed_rows_ ? fixed_rows_->Value(index) : NullResult());
  }
}

void DataSelection::GetBulkArray(std::string_view rows, std::string_view columns,
                                 AsyncCall call) const {
  const std::vector<std::string_view> names = SplitFields(columns, ",");
  // Past this test, a selection without a query has fixed rows, and there is at least one name,
  // which FixedRows::Block needs because it divides by the number of columns.
  if (!IsUsable() || names.empty()) {
    call.Answer(NullResult());
  } else if (query_) {
    query_->GetBulkArray(LeadingInt(rows), names, std::move(call));
  } else {
    call.Answer(fixed_rows_->Block(LeadingInt(rows), names.size()));
  }
}

}  // namespace quorvanta
