// The small records that go with values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/value/zarn_lib_value.h"

namespace quorvanta {

struct ZarnLibNamedValue {
  ZarnLibNamedValue() = default;
  ZarnLibNamedValue(const ZarnLibNamedValue& other) : name(other.name), tag(other.tag) {
    value.Copy(other.value);
  }
  ZarnLibNamedValue& operator=(const ZarnLibNamedValue&) = delete;

  ZarnLibValue value;
  std::string name;
  uint32_t tag = 0;
};

inline void ZarnLibNamedValue_SetMoney(ZarnLibNamedValue& record, int64_t scaled) {
  record.value.SetMoney(scaled);
}

inline void ZarnLibNamedValue_SetInt32(ZarnLibNamedValue& record, int32_t number) {
  record.value.SetInt32(number);
}

// How a value is best shown. The members are named as in its JSON form.
struct ZarnLibValueHint {
  int32_t dt = 0;
  int32_t uom = 0;
  int32_t ds = -1;

  bool operator==(const ZarnLibValueHint&) const = default;
};

// What the text does not give keeps its default.
ZarnLibValueHint ZarnLibValueHint_FromJson(std::string_view text);
std::string ZarnLibValueHint_ToJson(const ZarnLibValueHint& hint);

// Ties the type in which a column is stored to the type that it is read as.
struct ZarnLibTypeMap {
  int32_t physical_type = 0;
  int32_t logical_type = 0;
  int32_t physical_flags = 0;
  int32_t logical_flags = 0;
  int32_t length = 0;
  uint32_t flags = 0;
};

std::string ZarnLibTypeMap_ToString(const ZarnLibTypeMap& map);

}  // namespace quorvanta
