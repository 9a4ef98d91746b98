#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/schema/column_def.h"
#include "protocol/schema/table_records.h"

namespace quorvanta {

class ZarnLibClient;
class ZarnLibHost;

enum class IfUncached { Fail, Fetch };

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

  // Add what a server says of the table, and leave a copy with the host. False without an answer.
  // Without a host the request goes by the roads of this machine.
  bool RequestMetaById(const Fixed32& id, ZarnLibHost* host, int32_t extra_flags = 0,
                       int32_t flags = 0);
  bool RequestMetaByName(std::string_view table_name, ZarnLibHost* host, int32_t extra_flags = 0,
                         int32_t flags = 0);
  bool RunMetaRequest(ZarnLibClient& client);

  // The file, in the current directory, that the table's data is kept in. A table without an id
  // first takes the one that `owner` knows for its name.
  std::optional<std::wstring> CacheFileName(const ZarnLibHost* owner);

  // Becomes the table with that id, or that name, and tells whether its file is there. A table that
  // the server refused is not asked for again until `owner` is given its id anew.
  bool CacheFileExists(const ZarnLibHost* owner, const Fixed32& id);
  bool FetchData(ZarnLibHost* owner, std::string_view table_name, IfUncached then);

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
