// The values by which a row is known, kept as the server sent them. A field may show a text as the
// number that it reads as, or a fraction as a whole number; compared as shown, such values would
// take one row for another.
#pragma once

#include <cstddef>

#include "addin/selection/column.h"

namespace quorvanta {

class ZarnLibRecordset;

enum class IdentityForm {
  Numbers,  // Each a number that a double holds exactly: an integer equals a double of its value.
  Texts,
  Tagged,  // Values of several kinds, each a text of its kind and its bytes.
};

// A column of what rows are known by, and the form in which every query reads it.
struct IdentityColumn {
  IdentityForm form;
  bool shown = false;  // A field's own values hold it as sent, so it keeps no copy.
  Column values;
};

// For a field whose own column of that kind holds its values as the server sent them.
IdentityColumn ShownIdentity(FieldKind kind);

// A column of the result in the first form that holds it, in a copy of its own.
IdentityColumn ReadOwnIdentity(ZarnLibRecordset& records, size_t column);

// A column of the result in that form. A null, a NaN, and a value that the form cannot hold
// exactly, hold no value, so that they match nothing: no value of the other query in that form can
// equal them.
Column ReadIdentity(ZarnLibRecordset& records, size_t column, IdentityForm form);

}  // namespace quorvanta
