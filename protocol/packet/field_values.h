// What a field holds, as a number or as a tagged value. No conversion fails: a field that is no
// number, or whose data is too short for its type, gives 0.
#pragma once

#include "foundation/value/zarn_lib_value.h"
#include "protocol/packet/compact_value.h"
#include "protocol/packet/field_walker.h"

namespace quorvanta {

// Cuts a double towards zero and a 64-bit integer to its low half. A group gives its first integer,
// or else its first text.
int32_t ZarnLibField_GetLong(const ZarnField& field);

// Money gives its amount. `fallback` stands for a null, and for a text that is empty or too long to
// be a number.
double ZarnLibField_GetDouble(const ZarnField& field, double fallback = 0);

ZarnLibValue ZarnLibField_GetValue(const ZarnField& field);

// The value as a decoder hands it on: texts, and types without a meaning of their own, stay plain
// bytes. Groups, embedded packets and packed decimals have none.
ZarnLibValue ZarnLibDecoder_FieldValue(const ZarnField& field);

// The integer of the first field with that id, 0 when there is none.
int32_t FindFieldLong(ByteSpan fields, FieldId id);

// The bytes of the first field with that id, empty when there is none.
ByteSpan FindFieldData(ByteSpan fields, FieldId id);

// CompactKind::None leaves `value` as it is.
void AssignCompactValue(const CompactValue& compact, ZarnLibValue& value);

// Reads the next value of a step result. False when the stream holds no whole value any more.
bool ZarnLib_DecodeCompactValue(ByteReader& stream, ZarnLibValue& value);

}  // namespace quorvanta
