#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/schema/column_def.h"
#include "protocol/schema/table_records.h"

namespace quorvanta {

// What is known of one table, from a server or from a definition file. Any number of threads may
// read a definition that nobody changes.
struct ZarnLibTableDef {
  static constexpr std::string_view kVerb = "DMEG";

  bool NameEquals(std::string_view text) const;  // In any case.

  // The ids, the name and the columns, without the other records.
  ZarnLibTableDef Copy() const;

  // Adds what a definition file says. False when the table has no column even then.
  //
  //   ; A comment.
  //   F10=products
  //   field=pid
  //   field='unit price'
  bool LoadText(const std::wstring& path);

  // Adds one record of a metadata reply. Only a change record may have another record behind it.
  void DecodeFields(ByteSpan bytes);

  uint32_t owner_id = 0;  // The endpoint of its requests.
  std::string name;
  Fixed32 global_id{};
  int32_t number_21 = 0;
  ColumnList columns;
  std::optional<ZarnLibMetaAttributes> attributes;
  std::vector<ZarnLibTableDef> sub_tables;
  std::vector<ZarnLibRelationship> relationships;
  std::vector<ZarnLibTVCH> changes;
};

}  // namespace quorvanta
