// The fields of the records that describe a table.
#pragma once

#include "protocol/packet/wire_format.h"

namespace quorvanta {

// Of a "DMEG" record.
namespace table_field {
inline constexpr FieldId kGlobalId = 2;
// Ids count within one kind of record: 10 is the name here, but kNumber in a "DMEF" record.
inline constexpr FieldId kName = 10;
inline constexpr FieldId kDescription = 11;
inline constexpr FieldId kNumber21 = 21;
inline constexpr FieldId kNumber22 = 22;
inline constexpr FieldId kResidence = 23;
inline constexpr FieldId kIndex = 25;
inline constexpr FieldId kAutoCreate = 27;
inline constexpr FieldId kAccess = 28;
inline constexpr FieldId kDatabaseType = 29;
inline constexpr FieldId kAutoCreateSetting = 33;
inline constexpr FieldId kUpdateFlags = 34;
inline constexpr FieldId kType = 3002;
}  // namespace table_field

// Of a "DMEF" record.
namespace column_field {
// ZarnLibColumnDef::Decode passes this over; ColumnList::Append numbers a column that has no
// ordinal.
inline constexpr FieldId kNumber = 10;
inline constexpr FieldId kName = 11;
inline constexpr FieldId kDataType = 12;
inline constexpr FieldId kDataLength = 13;
inline constexpr FieldId kNumber14 = 14;
inline constexpr FieldId kText15 = 15;
inline constexpr FieldId kText17 = 17;
inline constexpr FieldId kPrimaryKey = 21;
// Not the id of the table's field of the same name, which is 27.
inline constexpr FieldId kAutoCreate = 24;
inline constexpr FieldId kJsonOutput = 26;
// This and the next are taken into a column definition only when they come as Int32.
inline constexpr FieldId kNumber30 = 30;
inline constexpr FieldId kNumber31 = 31;
// Read from the raw bytes as an unsigned 32-bit word, not converted like the numbers above.
inline constexpr FieldId kWord60 = 60;
inline constexpr FieldId kAliases161 = 161;
inline constexpr FieldId kShownName = 162;
inline constexpr FieldId kStoredName = 163;
inline constexpr FieldId kAliases166 = 166;
}  // namespace column_field

// Of a "DMEK" record.
namespace key_field {
// The same number as kDataType of a column.
inline constexpr FieldId kUnique = 12;
}  // namespace key_field

}  // namespace quorvanta
