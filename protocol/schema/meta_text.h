// The table metadata text: the records of a metadata reply, written out for people to edit.
//
//   #Begin#
//   storage suppliers
//   DMEG
//   type=posref
//   DMEF
//   10=1
//   163=spid
//   datatype=integer
//   DMEK
//   12=unique
//   #End#
//
// An attribute belongs to the record opened last, and has a name or the id of its field.
#pragma once

#include <string>
#include <string_view>

#include "foundation/text/json_fwd.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {

// Appends a "DMEG" record to `result` at every "#Begin#" and "#End#", and tells how many. An empty
// `result` first becomes an "ARAY". With a `wanted_storage`, that table's record alone becomes the
// packet of `result`, which counts as 1. An empty `path` is "qzxmeta.txt". Issues never stop the
// loading; the caller opens an array in `issues` to collect them.
int ZarnLibMeta_Load(const std::wstring& path, ZarnLibClient& result,
                     std::string_view wanted_storage = {}, JsonWriter* issues = nullptr);

// Copies into `record` the "DMEF" record of `table` that goes by `name`, in any case.
bool ZarnLibMeta_FromPacket(const ZarnLibClient& table, std::string_view name,
                            ZarnLibClient& record);

}  // namespace quorvanta
