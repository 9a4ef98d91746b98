#include "addin/selection/row_pairing.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <numeric>
#include <ranges>
#include <utility>
#include <vector>

namespace quorvanta {
namespace {

constexpr uint32_t kNoRow = std::numeric_limits<uint32_t>::max();

using RowList = std::vector<uint32_t>;
using RowRange = std::ranges::subrange<RowList::const_iterator>;

// NaN equals nothing, itself included, and has no place in an order.
bool IsMatchable(const Cell& cell) {
  return !std::holds_alternative<std::monostate>(cell) && cell == cell;
}

// An order of all cells, in which NaN equals NaN.
std::weak_ordering SortOrder(const Cell& a, const Cell& b) {
  if (a.index() != b.index()) return a.index() <=> b.index();
  if (const double* number = std::get_if<double>(&a)) {
    return std::weak_order(*number, std::get<double>(b));
  }
  if (const std::string_view* text = std::get_if<std::string_view>(&a)) {
    return *text <=> std::get<std::string_view>(b);
  }
  return std::weak_ordering::equivalent;
}

// The rows of one query as far as some of their fields go.
class Rows {
 public:
  explicit Rows(RowFields fields) : fields_(fields) {}

  size_t Count() const { return fields_.empty() ? 0 : fields_.front()->RowCount(); }

  // Whether each field of the row holds a value that can be matched.
  bool IsComplete(uint32_t row) const {
    return std::ranges::all_of(fields_,
                               [&](const Column* field) { return IsMatchable(field->At(row)); });
  }

  // Field by field, for complete rows.
  std::partial_ordering Compare(uint32_t row, const Rows& other, uint32_t other_row) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
      const std::partial_ordering order = fields_[i]->At(row) <=> other.fields_[i]->At(other_row);
      if (order != 0) return order;
    }
    return std::partial_ordering::equivalent;
  }

  // How many leading fields hold values in both rows that can be matched and are equal.
  size_t CountEqualLeadingFields(uint32_t row, uint32_t other_row) const {
    size_t equal = 0;
    while (equal < fields_.size() && IsMatchable(fields_[equal]->At(row)) &&
           fields_[equal]->At(row) == fields_[equal]->At(other_row)) {
      ++equal;
    }
    return equal;
  }

  // All rows, ordered by their fields, with the rows whose fields cannot be matched among them.
  RowList InSortOrder() const {
    RowList rows(Count());
    std::iota(rows.begin(), rows.end(), 0u);
    const auto before = [this](uint32_t a, uint32_t b) {
      for (const Column* field : fields_) {
        const std::weak_ordering order = SortOrder(field->At(a), field->At(b));
        if (order != 0) return order < 0;
      }
      return false;
    };
    if (!std::ranges::is_sorted(rows, before)) std::ranges::sort(rows, before);
    return rows;
  }

  // Its complete rows, ordered by their fields.
  RowList InOrder() const {
    RowList rows;
    rows.reserve(Count());
    for (uint32_t row = 0; row < Count(); ++row) {
      if (IsComplete(row)) rows.push_back(row);
    }
    const auto before = [this](uint32_t a, uint32_t b) { return Compare(a, *this, b) < 0; };
    if (!std::ranges::is_sorted(rows, before)) std::ranges::sort(rows, before);
    return rows;
  }

  // Whether the two hold the same values row by row, each of which can be matched.
  bool AreTheSameAs(const Rows& other) const {
    if (Count() != other.Count()) return false;
    for (size_t i = 0; i < fields_.size(); ++i) {
      for (uint32_t row = 0; row < Count(); ++row) {
        const Cell cell = fields_[i]->At(row);
        if (!IsMatchable(cell) || cell != other.fields_[i]->At(row)) return false;
      }
    }
    return true;
  }

  // The leading rows of `ordered` whose fields equal those of `row` in `of`.
  RowRange Matching(RowRange ordered, const Rows& of, uint32_t row) const {
    const auto differs = [&](uint32_t mine) { return Compare(mine, of, row) != 0; };
    return {ordered.begin(), std::ranges::find_if(ordered, differs)};
  }

 private:
  RowFields fields_;
};

bool HoldOneValue(const Column& values, RowRange rows) {
  const auto differs = [&](uint32_t row) {
    return SortOrder(values.At(row), values.At(rows.front())) != 0;
  };
  return std::ranges::none_of(rows, differs);
}

}  // namespace

size_t CountRepeatedValues(const Column& column) {
  const Column* const fields[] = {&column};
  const Rows rows(fields);
  const RowList ordered = rows.InOrder();

  size_t repeated = 0;
  for (RowRange rest(ordered); !rest.empty();) {
    const RowRange group = rows.Matching(rest, rows, rest.front());
    if (group.size() > 1) ++repeated;
    rest = {group.end(), rest.end()};
  }
  return repeated;
}

bool HoldsValuesInStrictOrder(const Column& column) {
  Cell previous;
  for (size_t row = 0; row < column.RowCount(); ++row) {
    const Cell cell = column.At(row);
    if (!IsMatchable(cell) || (row > 0 && !(previous < cell))) return false;
    previous = cell;
  }
  return true;
}

// Rows that share the values of some leading fields lie next to each other in their sort order, so
// the neighbours there share the most.
size_t CountFieldsThatTellRowsApart(RowFields fields) {
  const Rows rows(fields);
  const RowList ordered = rows.InSortOrder();
  size_t needed = 1;
  for (size_t i = 1; i < ordered.size(); ++i) {
    needed = std::max(needed, rows.CountEqualLeadingFields(ordered[i - 1], ordered[i]) + 1);
  }
  return needed > fields.size() ? 0 : needed;
}

PlacedColumn PlaceByRow(Column values, RowFields offered_fields, RowFields wanted_fields,
                        bool wanted_differ) {
  const Rows offered(offered_fields);
  const Rows wanted(wanted_fields);
  // The usual case: a key that does not repeat, and a table that has not changed on the server.
  if (wanted_differ && offered.AreTheSameAs(wanted)) return {std::move(values)};

  std::vector<uint32_t> partners(wanted.Count(), kNoRow);
  const RowList offers = offered.InOrder();
  const RowList wants = wanted.InOrder();
  RowRange offers_left(offers);
  for (RowRange wants_left(wants); !wants_left.empty();) {
    const uint32_t row = wants_left.front();
    const auto not_before = [&](uint32_t offer) {
      return offered.Compare(offer, wanted, row) >= 0;
    };
    offers_left = {std::ranges::find_if(offers_left, not_before), offers_left.end()};

    const RowRange alike = wanted.Matching(wants_left, wanted, row);
    const RowRange matches = offered.Matching(offers_left, wanted, row);
    if (matches.size() == alike.size() && HoldOneValue(values, matches)) {
      for (const uint32_t each : alike) partners[each] = matches.front();
    }
    wants_left = {alike.end(), wants_left.end()};
    offers_left = {matches.end(), offers_left.end()};
  }

  Column placed(values.Kind(), wanted.Count(), values.TextBytes());
  for (const uint32_t partner : partners) placed.Append(values.At(partner));
  return {std::move(placed), static_cast<size_t>(std::ranges::count(partners, kNoRow))};
}

}  // namespace quorvanta
