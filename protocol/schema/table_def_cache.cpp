// The files in which the data of tables is kept. Each is the reply to a "DATR" request as it came.
#include "foundation/system/file.h"
#include "protocol/schema/table_def.h"
#include "protocol/schema/table_id.h"
#include "protocol/transport/host/zarn_lib_host.h"

namespace quorvanta {
namespace {

// The fields of a "DATR" request.
constexpr uint8_t kIdField = 1;
constexpr FieldId kLimitField = 14;

constexpr int32_t kLimit = 40'000;
constexpr size_t kShortestReply = 34;

std::wstring FileNameOf(const Fixed32& id, std::wstring_view edition) {
  const TableIdWords words = WordsOf(id);
  std::wstring name = L"tmp_";
  for (const int32_t word : std::span(words).first(words.size() - 1)) {
    name += std::to_wstring(word) + L'_';
  }
  return name.append(edition).append(L".datf");
}

std::wstring FileNameOf(const Fixed32& id) {
  return FileNameOf(id, std::to_wstring(WordsOf(id).back()));
}

// The other editions go only once this one is safely on the disk.
bool StoreEdition(const Fixed32& id, ByteSpan reply) {
  const std::wstring name = FileNameOf(id);
  if (!ReplaceFileContents(name, AsText(reply))) return false;
  for (const std::wstring& edition : FileNamesMatching(FileNameOf(id, L"*"))) {
    if (edition != name) DeleteFileW(edition.c_str());
  }
  return true;
}

// NotFetched is a failure that is worth another try.
TableState Download(const ZarnLibTableDef& table, ZarnLibHost& host) {
  ZarnLibClient client(&host);
  client.Route().endpoint_id = table.owner_id;
  client.BeginPacket("DATR");
  client.AddFixed32(kIdField, table.global_id);
  client.AddLong(kLimitField, kLimit);

  ZarnLibRequestResult result;
  if (client.Transact(&result) == 0 || result.IsError()) return TableState::NotFetched;
  const ByteSpan reply = client.GetRxBuffer();
  if (reply.size() < kShortestReply || VerbOf(reply) == kErrorVerb) return TableState::FetchFailed;
  return StoreEdition(table.global_id, reply) ? TableState::Cached : TableState::NotFetched;
}

}  // namespace

std::optional<std::wstring> ZarnLibTableDef::CacheFileName(const ZarnLibHost* owner) {
  if (MarkOf(global_id) == 0) {
    const std::optional<Fixed32> id =
        owner && !name.empty() ? owner->FindTableId(name) : std::nullopt;
    if (!id) return std::nullopt;
    global_id = *id;
  }
  return FileNameOf(global_id);
}

bool ZarnLibTableDef::CacheFileExists(const ZarnLibHost* owner, const Fixed32& id) {
  global_id = id;
  const std::optional<std::wstring> file = CacheFileName(owner);
  return file && FileExists(*file);
}

bool ZarnLibTableDef::FetchData(ZarnLibHost* owner, std::string_view table_name, IfUncached then) {
  if (!owner || table_name.empty()) return false;
  name = table_name;
  const std::optional<Fixed32> id = owner->FindTableId(name);
  if (!id) return false;
  global_id = *id;

  TableState state = owner->StateOfTable(name);
  if (state != TableState::NotFetched) return state == TableState::Cached;
  if (FileExists(FileNameOf(global_id))) {
    state = TableState::Cached;
  } else if (then == IfUncached::Fetch) {
    state = Download(*this, *owner);
  }
  if (state != TableState::NotFetched) owner->SetTableState(name, state);
  return state == TableState::Cached;
}

}  // namespace quorvanta
