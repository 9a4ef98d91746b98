// What a host knows of its server's tables.
#include <utility>

#include "foundation/text/ascii.h"
#include "protocol/transport/host/zarn_lib_host.h"

namespace quorvanta {

std::shared_ptr<const ZarnLibTableDef> ZarnLibHost::FindTableDef(std::string_view name) const {
  const SharedLock reading(tables_lock_);
  const auto found = table_defs_.find(LowerCased(name));
  return found == table_defs_.end() ? nullptr : found->second;
}

void ZarnLibList_Push(ZarnLibHost& host, ZarnLibTableDef table) {
  const auto shared = std::make_shared<const ZarnLibTableDef>(std::move(table));
  const ExclusiveLock changing(host.tables_lock_);
  host.table_defs_[LowerCased(shared->name)] = shared;
}

void ZarnLibHost::SetTableId(std::string_view name, const Fixed32& id) {
  const ExclusiveLock changing(tables_lock_);
  table_ids_[LowerCased(name)] = {.id = id};
}

std::optional<Fixed32> ZarnLibHost::FindTableId(std::string_view name) const {
  const SharedLock reading(tables_lock_);
  const auto found = table_ids_.find(LowerCased(name));
  if (found == table_ids_.end()) return std::nullopt;
  return found->second.id;
}

void ZarnLibHost::SetTableState(std::string_view name, TableState state) {
  const ExclusiveLock changing(tables_lock_);
  const auto found = table_ids_.find(LowerCased(name));
  if (found != table_ids_.end()) found->second.state = state;
}

TableState ZarnLibHost::StateOfTable(std::string_view name) const {
  const SharedLock reading(tables_lock_);
  const auto found = table_ids_.find(LowerCased(name));
  return found == table_ids_.end() ? TableState::NotFetched : found->second.state;
}

const ZarnLibDmegHandler* ZarnLibHost::DefinitionHandler() const {
  const SharedLock reading(tables_lock_);
  return definition_handler_.get();
}

ZarnLibDmegHandler& ZarnLibHost::HandlerFor(const HostEntry& entry, uint32_t endpoint_id) {
  const ExclusiveLock changing(tables_lock_);
  if (!definition_handler_) {
    definition_handler_ =
        std::make_unique<ZarnLibDmegHandler>(endpoint_id, entry.definitions_pattern);
  }
  return *definition_handler_;
}

}  // namespace quorvanta
