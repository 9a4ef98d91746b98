// A query and its list of fields.
#include "addin/selection/selection_query.h"

#include <utility>

#include "foundation/text/ascii.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

using FieldList = std::vector<std::unique_ptr<SelectionField>>;

FieldList MainFieldsOf(const SelectionDefinition& definition) {
  FieldList fields;
  for (const FieldDefinition& field : definition.fields) {
    fields.push_back(std::make_unique<SelectionField>(field.name, FieldState::Loading));
  }
  return fields;
}

SelectionField* FindIn(const FieldList& fields, std::string_view name) {
  for (const auto& field : fields) {
    if (EqualsNoCase(field->Name(), name)) return field.get();
  }
  return nullptr;
}

}  // namespace

SelectionQuery::SelectionQuery(const ServerProfile& server, std::string_view select,
                               SelectionDefinition definition)
    : server_(server),
      select_(select),
      definition_(std::move(definition)),
      main_fields_(MainFieldsOf(definition_)) {}

std::shared_ptr<SelectionQuery> SelectionQuery::Configure(const ServerProfile& server,
                                                          std::string_view select,
                                                          SelectionDefinition definition) {
  const auto query = std::make_shared<SelectionQuery>(server, select, std::move(definition));
  query->StartMainLoad();
  return query;
}

std::string SelectionQuery::Status() const {
  if (definition_.table.empty()) return {};
  const Phase phase = phase_;
  const size_t rows = row_count_;
  if (phase == Phase::Failed) return "(Fetch failed)";
  if (phase == Phase::Loaded) return rows == 1 ? "(1 row)" : StringPrintf("(%zu rows)", rows);
  return rows == 0 ? "(Fetching from server)" : StringPrintf("(so far %zu rows)", rows);
}

SelectionField* SelectionQuery::FindField(std::string_view name) const {
  if (SelectionField* const field = FindIn(main_fields_, name)) return field;
  const SharedLock reading(extra_fields_lock_);
  return FindIn(extra_fields_, name);
}

// The field of that name, which is added and fetched if need be. Null for a name that must not go
// into SQL.
const SelectionField* SelectionQuery::AddField(std::string_view name) {
  SelectionField* field = FindField(name);
  if (!field) {
    if (!IsPlainFieldName(name)) return nullptr;
    const ExclusiveLock adding(extra_fields_lock_);
    field = FindIn(extra_fields_, name);
    if (!field) {
      extra_fields_.push_back(std::make_unique<SelectionField>(name, FieldState::NotLoaded));
      field = extra_fields_.back().get();
    }
  }
  StartColumnLoadIfDue(*field);
  return field;
}

// Null when the table cannot be searched that way.
const SelectionField* SelectionQuery::KeyFieldFor(std::string_view index_type) const {
  const auto main_field = [this](size_t place) {
    return place < main_fields_.size() ? main_fields_[place].get() : nullptr;
  };
  if (EqualsNoCase(index_type, "id")) return main_field(0);
  if (definition_.table != "products") return nullptr;
  if (EqualsNoCase(index_type, "pid")) return main_field(0);
  return EqualsNoCase(index_type, "description") ? main_field(1) : nullptr;
}

std::vector<SelectionField*> SelectionQuery::AllFields() const {
  std::vector<SelectionField*> fields;
  for (const auto& field : main_fields_) fields.push_back(field.get());
  const SharedLock reading(extra_fields_lock_);
  for (const auto& field : extra_fields_) fields.push_back(field.get());
  return fields;
}

}  // namespace quorvanta
