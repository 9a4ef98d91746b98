#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/containers/rptr_array.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/schema/table_def.h"

namespace quorvanta {

// Serves a host entry that names a folder of definition files instead of a server. Any thread may
// call Execute; once that has returned, the definitions no longer change.
class ZarnLibDmegHandler {
 public:
  // `pattern` is a path whose last part may hold wildcards.
  ZarnLibDmegHandler(uint32_t owner_id, std::string_view pattern);

  // Loads the definitions the first time. There is nobody to answer, so this is always false and
  // the client gets no reply.
  bool Execute(ZarnLibClient& client, ZarnLibRequestResult* result,
               const ZarnLibTransactOptions* options);

  // A file that defines no column is passed over.
  void LoadDefinitions();
  void LoadDefinitionFile(std::wstring_view file_name);  // In the pattern's folder.

  const RPtrArray<ZarnLibTableDef*>& Definitions() const { return definitions_; }

 private:
  const uint32_t owner_id_;
  const std::wstring pattern_;

  SlimLock loading_;
  bool loaded_ = false;
  RPtrArray<ZarnLibTableDef*> definitions_{Ownership::Owned};
};

}  // namespace quorvanta
