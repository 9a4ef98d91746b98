/*
 * Reads the definition files that match the pattern into a list, once, on the first Execute. The
 * lock makes other threads wait until the list is complete.
 */
#include "protocol/schema/dmeg_handler.h"

#include "foundation/system/file.h"
#include "foundation/text/code_page.h"

namespace quorvanta {

ZarnLibDmegHandler::ZarnLibDmegHandler(uint32_t owner_id, std::string_view pattern)
    : owner_id_(owner_id), pattern_(AnsiToWide(pattern)) {}

bool ZarnLibDmegHandler::Execute(ZarnLibClient&, ZarnLibRequestResult*,
                                 const ZarnLibTransactOptions*) {
  const ExclusiveLock lock(loading_);
  if (!loaded_) LoadDefinitions();
  return false;
}

void ZarnLibDmegHandler::LoadDefinitions() {
  for (const std::wstring& name : FileNamesMatching(pattern_)) LoadDefinitionFile(name);
  loaded_ = true;
}

void ZarnLibDmegHandler::LoadDefinitionFile(std::wstring_view file_name) {
  auto table = std::make_unique<ZarnLibTableDef>(ZarnLibTableDef{.owner_id = owner_id_});
  // The names come without their folder, so it is put back in front. The list takes over a table
  // only if its text loads.
  if (table->LoadText(FolderOf(pattern_).append(file_name))) definitions_.Add(std::move(table));
}

}  // namespace quorvanta
