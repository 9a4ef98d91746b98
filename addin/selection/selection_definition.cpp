#include "addin/selection/selection_definition.h"

#include <algorithm>
#include <span>

#include "addin/config/json_readers.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "foundation/text/fields.h"

namespace quorvanta {
namespace {

SelectionDefinition Products() {
  return {.description = "All Products",
          .table = "products",
          .order = "pid",
          .fields = {{"pid", FieldKind::Integers}, {"description", FieldKind::Texts}}};
}

SelectionDefinition ProductsSoldToday() {
  return {.description = "Products sold today",
          .table = "products",
          .order = "4 desc",
          .from_text =
              " products p,salelines l,sales s where s.sid=l.sid and s.phase in (1,5,200,201)"
              " and s.completeddt >= vek$date(today) and s.completeddt < vek$date(tomorrow)"
              " and l.pid=p.pid group by p.pid,p.description",
          .table_alias = "p",
          .fields = {{"pid", FieldKind::Integers, "p.pid"},
                     {"description", FieldKind::Texts, "p.description"},
                     {"linecount", FieldKind::Integers, "count(*) as [linecount]"},
                     {"netrevenue", FieldKind::Doubles, "sum(l.totalprice) as [netrevenue]"}}};
}

SelectionDefinition Customers() {
  return {
      .description = "All Customers",
      .table = "customers",
      .order = "cid",
      .fields = {
          {"cid", FieldKind::Integers}, {"name", FieldKind::Texts}, {"email", FieldKind::Texts}}};
}

std::vector<FieldDefinition> BaseFieldsOf(const JsonValue& definition) {
  const JsonValue* const names = FindMember(definition, "basefields");
  if (!names || !names->IsArray()) return {};

  std::vector<FieldDefinition> fields;
  for (const JsonValue& name : names->GetArray()) {
    if (!name.IsString()) continue;
    const bool first = &name == names->Begin();
    fields.push_back({std::string(StringOf(name)), first ? FieldKind::Integers : FieldKind::Texts});
  }
  return fields;
}

bool IsWordCharacter(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

bool IsIdentifier(std::string_view name) {
  if (name.starts_with('[') && name.ends_with(']')) {
    const std::string_view words = Trimmed(name.substr(1, name.size() - 2));
    const auto allowed = [](char c) { return IsWordCharacter(c) || c == ' '; };
    return !words.empty() && std::ranges::all_of(words, allowed);
  }
  return !name.empty() && !IsDigit(name.front()) && std::ranges::all_of(name, IsWordCharacter);
}

std::string SelectList(std::span<const FieldDefinition> fields) {
  std::string list;
  for (const FieldDefinition& field : fields) {
    if (&field != fields.data()) list += ',';
    list += field.expression.empty() ? field.name : field.expression;
  }
  return list;
}

std::string FromWhereAndOrder(const SelectionDefinition& definition) {
  std::string sql = " from ";
  if (!definition.from_text.empty()) {
    sql += definition.from_text;
  } else {
    sql += definition.table;
    if (!definition.where.empty()) sql += " where " + definition.where;
  }
  if (!definition.order.empty()) sql += " order by " + definition.order;
  return sql;
}

// An order can name an item of the select list by its number, or by a name that the list gives it.
bool OrderMayNeedSelectList(const SelectionDefinition& definition) {
  const auto is_position = [](std::string_view term) {
    return IsDigits(Before(TrimmedLeft(term), kWhiteSpace));
  };
  return std::ranges::any_of(SplitFields(definition.order, ","), is_position) ||
         !std::ranges::all_of(definition.fields, IsPlainFieldName, &FieldDefinition::name);
}

}  // namespace

std::optional<SelectionDefinition> BuiltInDefinition(std::string_view select) {
  if (EqualsNoCase(select, "products")) return Products();
  if (EqualsNoCase(select, "products sold today")) return ProductsSoldToday();
  if (EqualsNoCase(select, "customers")) return Customers();
  return std::nullopt;
}

SelectionDefinition DefinitionFromJson(const JsonValue& json) {
  return {.description = EnsureUtf8(Json_GetString(json, "friendly")),
          .table = Json_GetString(json, "table"),
          .where = Json_GetString(json, "sqlpred"),
          .order = Json_GetString(json, "orderby"),
          .fields = BaseFieldsOf(json)};
}

bool IsPlainFieldName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsIdentifier(name);
  return IsIdentifier(name.substr(0, dot)) && IsIdentifier(name.substr(dot + 1));
}

std::string MainSql(const SelectionDefinition& definition) {
  return "select " + SelectList(definition.fields) + FromWhereAndOrder(definition);
}

ColumnSql ExtraColumnSql(const SelectionDefinition& definition, std::string_view field,
                         RowIdentity identity) {
  const bool sums_up = !definition.from_text.empty();
  const bool whole_rows = identity == RowIdentity::MainFields && !sums_up;
  const bool all_fields = !sums_up && (whole_rows || OrderMayNeedSelectList(definition));
  std::span<const FieldDefinition> leading = definition.fields;
  if (!all_fields) leading = leading.first(1);

  const std::string list = SelectList(leading);
  std::string sql = "select " + list + "," + std::string(field);
  if (sums_up) {
    // Only the table's own fields have one value for each row of the sum, so the join just picks
    // the keys.
    sql += " from " + definition.table + " " + definition.table_alias + " where " + list +
           " in (select " + list + " from " + definition.from_text + ")";
  } else {
    sql += FromWhereAndOrder(definition);
  }
  return {std::move(sql), leading.size() + 1, whole_rows ? leading.size() : 1};
}

}  // namespace quorvanta
