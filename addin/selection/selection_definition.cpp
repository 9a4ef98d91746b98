#include "addin/selection/selection_definition.h"

#include <algorithm>
#include <span>

#include "addin/config/json_readers.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"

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

// The terms of an order, split at the commas that no parenthesis or quote encloses:
// "iif(qoh > 5, null, bin)" is one term.
std::vector<std::string_view> OrderTerms(std::string_view order) {
  std::vector<std::string_view> terms;
  int depth = 0;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == '\'') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (order[i] == '(') {
      ++depth;
    } else if (order[i] == ')') {
      depth = std::max(depth - 1, 0);
    } else if (order[i] == ',' && depth == 0) {
      terms.push_back(order.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < order.size()) terms.push_back(order.substr(start));
  return terms;
}

// An order can name an item of the select list by its number, or by a name that the list gives it.
bool OrderMayNeedSelectList(const SelectionDefinition& definition) {
  const auto is_position = [](std::string_view term) {
    return IsDigits(Before(TrimmedLeft(term), kWhiteSpace));
  };
  return std::ranges::any_of(OrderTerms(definition.order), is_position) ||
         !std::ranges::all_of(definition.fields, IsPlainFieldName, &FieldDefinition::name);
}

// What a term of the order names, without its direction: empty for an expression.
std::string_view ColumnOfOrderTerm(std::string_view term) {
  term = Trimmed(term);
  const size_t end = term.starts_with('[') ? term.find(']') : term.find_first_of(kWhiteSpace);
  const std::string_view column = term.substr(0, end == std::string_view::npos ? end : end + 1);
  const std::string_view direction = Trimmed(term.substr(column.size()));
  const bool plain =
      direction.empty() || EqualsNoCase(direction, "asc") || EqualsNoCase(direction, "desc");
  return plain ? Trimmed(column) : std::string_view();
}

bool IsQuote(char c) { return c == ']' || c == '"' || c == '`'; }

// A name without the brackets or quotes that may enclose it.
std::string_view Unquoted(std::string_view name) {
  if (name.size() >= 2 && IsQuote(name.back()) &&
      name.front() == (name.back() == ']' ? '[' : name.back())) {
    return Trimmed(name.substr(1, name.size() - 2));
  }
  return name;
}

bool NamesAlike(std::string_view a, std::string_view b) {
  return EqualsNoCase(Unquoted(a), Unquoted(b));
}

// The name that an item of the select list ends with, which a bracket or quote may enclose with
// its blanks: "qty as [unit qty]". The whole item where it is one word.
std::string_view LastName(std::string_view item) {
  item = Trimmed(item);
  if (item.size() >= 2 && IsQuote(item.back())) {
    const size_t start = item.rfind(item.back() == ']' ? '[' : item.back(), item.size() - 2);
    if (start != std::string_view::npos) return item.substr(start);
  }
  const size_t blank = item.find_last_of(kWhiteSpace);
  return blank == std::string_view::npos ? item : item.substr(blank + 1);
}

// The main field that a column of the order stands for: by its number in the select list, its
// name, or the name that the list gives it ("location_id as shop", "location_id shop").
std::optional<size_t> MainFieldNamed(const SelectionDefinition& definition,
                                     std::string_view column) {
  const std::vector<FieldDefinition>& fields = definition.fields;
  if (IsDigits(column)) {
    const size_t position = LeadingInt64(column);
    if (position >= 1 && position <= fields.size()) return position - 1;
    return std::nullopt;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    const bool named =
        NamesAlike(fields[i].name, column) || NamesAlike(LastName(fields[i].name), column);
    if (!column.empty() && named) return i;
  }
  return std::nullopt;
}

// The plain columns of the order that name no main field, each once. A selection that sums up a
// join orders rows of the sum, which have no such columns.
std::vector<std::string_view> OrderColumnsBeyondFields(const SelectionDefinition& definition) {
  std::vector<std::string_view> columns;
  if (!definition.from_text.empty()) return columns;
  for (const std::string_view term : OrderTerms(definition.order)) {
    const std::string_view column = ColumnOfOrderTerm(term);
    const auto same = [&](std::string_view other) { return NamesAlike(other, column); };
    if (IsPlainFieldName(column) && !MainFieldNamed(definition, column) &&
        std::ranges::none_of(columns, same)) {
      columns.push_back(column);
    }
  }
  return columns;
}

std::string ListOf(std::span<const std::string_view> columns) {
  std::string list;
  for (const std::string_view column : columns) list += "," + std::string(column);
  return list;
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

MainSqlText MainSql(const SelectionDefinition& definition) {
  const std::vector<std::string_view> order_columns = OrderColumnsBeyondFields(definition);
  const std::string fields = "select " + SelectList(definition.fields);
  std::string sql = fields + ListOf(order_columns) + FromWhereAndOrder(definition);
  if (sql.size() <= kLongestSql) return {std::move(sql), order_columns.size()};
  return {fields + FromWhereAndOrder(definition), 0};
}

ColumnSql ExtraColumnSql(const SelectionDefinition& definition, std::string_view field,
                         size_t identity_fields, bool with_order_columns) {
  const bool sums_up = !definition.from_text.empty();
  const bool all_fields = !sums_up && (identity_fields != 1 || OrderMayNeedSelectList(definition));
  std::span<const FieldDefinition> leading = definition.fields;
  if (!all_fields) leading = leading.first(1);

  const std::string list = SelectList(leading);
  std::string sql = "select " + list;
  size_t column_count = leading.size();
  size_t identity_columns = std::min(identity_fields, leading.size());
  if (identity_fields == kFieldsDoNotTellRowsApart || sums_up) {
    if (with_order_columns && !sums_up) {
      const std::vector<std::string_view> order_columns = OrderColumnsBeyondFields(definition);
      sql += ListOf(order_columns);
      column_count += order_columns.size();
    }
    identity_columns = column_count;
  }
  ++column_count;
  sql += "," + std::string(field);
  if (sums_up) {
    // Only the table's own fields have one value for each row of the sum, so the join just picks
    // the keys.
    sql += " from " + definition.table + " " + definition.table_alias + " where " + list +
           " in (select " + list + " from " + definition.from_text + ")";
  } else {
    sql += FromWhereAndOrder(definition);
  }
  return {std::move(sql), column_count, identity_columns};
}

}  // namespace quorvanta
