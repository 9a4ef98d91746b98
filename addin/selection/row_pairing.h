// Finding the rows of one query in another over the same table. A row is known by the values of
// some of its fields, so rows that share all of those are told apart by nothing but their order,
// which a server need not keep from one query to the next.
#pragma once

#include <cstddef>
#include <span>

#include "addin/selection/column.h"

namespace quorvanta {

// Some fields of the rows of one query, each with as many rows.
using RowFields = std::span<const Column* const>;

// The number of distinct values that occur in two or more rows. Texts are compared byte for byte.
size_t CountRepeatedValues(const Column& column);

// Whether each row holds a value greater than the one before, which proves that none repeats.
bool HoldsValuesInStrictOrder(const Column& column);

// How many of `fields`, taken in order from the first, tell the rows apart: no two rows hold the
// same values in those. A row with a field that has no value or one that equals nothing is told
// from every other. None (0) where all of the fields do not.
size_t CountFieldsThatTellRowsApart(RowFields fields);

struct PlacedColumn {
  Column values;
  // Rows that hold no value: no row matches their fields, or more than one does, which could be
  // swapped.
  size_t rows_without_value = 0;
};

// Puts `values`, which came with the fields `offered`, into the order of the rows of `wanted`. A
// row takes the value of the row whose fields equal its own. Where several rows on either side
// share their fields, they take their value only when as many share them on both sides and all of
// those values are equal (NaN among them); else they hold none. A row that is offered nothing holds
// no value, and so does a row with a field that has no value or one that equals nothing.
// `wanted_differ` tells that no two rows of `wanted` share their fields, which spares finding out.
PlacedColumn PlaceByRow(Column values, RowFields offered, RowFields wanted, bool wanted_differ);

}  // namespace quorvanta
