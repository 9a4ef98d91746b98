#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/schema/meta_attributes.h"

namespace quorvanta {

enum class ValueClass { Unknown = 0, Integer = 1, Text = 2 };

// One column of a table or of a reply. The members that are named after a field of the "DMEF"
// record mean something to the server alone.
struct ZarnLibColumnDef {
  static constexpr std::string_view kVerb = "DMEF";
  static constexpr int32_t kNotNumbered = -1;

  // These drop a leading quote and take `length` characters or, without a length, all up to the
  // next quote. They tell how much of `text` that used, a closing quote included.
  size_t SetName(std::string_view text, size_t length = 0);
  size_t SetText15(std::string_view text, size_t length = 0);
  size_t SetText17(std::string_view text, size_t length = 0);

  void SetType(uint32_t code);
  bool NameEquals(std::string_view text) const;  // In any case.

  // Takes what a "DMEF" record says.
  void Decode(ByteSpan record);

  std::string name;
  int32_t ordinal = kNotNumbered;
  uint32_t data_type = 0;
  ValueClass value_class = ValueClass::Unknown;
  int32_t data_length = 0;
  int32_t primary_key = 0;

  int32_t number_14 = 0;
  std::optional<int32_t> number_30;
  std::optional<int32_t> number_31;
  uint32_t word_60 = 0;
  std::string text_15;
  std::string text_17;
  std::optional<ZarnLibMetaAttributes> attributes;
};

// Columns in order, numbered from 0. What it hands out lasts until the next change.
class ColumnList {
 public:
  // A column that has no ordinal gets its position.
  ZarnLibColumnDef& Append(ZarnLibColumnDef column = {});
  void Clear() { columns_.clear(); }

  // The ordinal of the first column with that name, in any case.
  std::optional<int> OrdinalOf(std::string_view name) const;
  std::optional<std::string_view> NameOf(int ordinal) const;

  bool empty() const { return columns_.empty(); }
  size_t size() const { return columns_.size(); }
  const ZarnLibColumnDef& operator[](size_t position) const { return columns_[position]; }
  auto begin() const { return columns_.begin(); }
  auto end() const { return columns_.end(); }

 private:
  std::vector<ZarnLibColumnDef> columns_;
};

}  // namespace quorvanta
