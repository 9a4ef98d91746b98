#include "addin/selection/reference_data.h"

#include <algorithm>

#include "addin/config/addin_context.h"
#include "addin/config/json_readers.h"
#include "addin/config/update_host.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/system/file.h"
#include "foundation/system/immortal.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

constexpr wchar_t kFileName[] = L"refdata_dataselection.json";
constexpr char kSourcePath[] = "/online/qzxprod/refdata_dataselection.json";
constexpr Milliseconds kReloadInterval{30'000};

struct ReferenceData {
  SlimLock lock;
  JsonDocument document;
  TickTime next_reload;
};

ReferenceData& TheReferenceData() {
  static Immortal<ReferenceData> data;
  return *data;
}

// As the file writes names: UTF-8, lower case, a blank between words.
std::string DefinitionName(std::string_view select) {
  std::string name = LowerCased(EnsureUtf8(select));
  std::ranges::replace(name, '\t', ' ');
  return name;
}

}  // namespace

void RefData_Refresh() {
  ReferenceData& data = TheReferenceData();
  const ExclusiveLock reloading(data.lock);
  if (TickClock::now() <= data.next_reload) return;

  const std::wstring path = TheAddinContext().data_folder.Get() + kFileName;
  RefData_DownloadDataSelection(path);
  Json_LoadFile(data.document, path);
  data.next_reload = TickClock::now() + kReloadInterval;
}

bool RefData_DownloadDataSelection(const std::wstring& path) {
  const std::optional<std::string> text = DownloadFromUpdateHost(kSourcePath);
  JsonDocument parsed;
  return text && ParseJson(*text, parsed) && ReplaceFileContents(path, *text);
}

std::optional<SelectionDefinition> RefData_FindDefinition(std::string_view select) {
  ReferenceData& data = TheReferenceData();
  const SharedLock reading(data.lock);
  const JsonValue* const definitions = FindMember(data.document, "dsa");
  if (!definitions) return std::nullopt;

  for (std::string name = DefinitionName(select);; name.resize(name.rfind(' '))) {
    if (const JsonValue* found = FindMember(*definitions, name)) return DefinitionFromJson(*found);
    if (name.find(' ') == std::string::npos) return std::nullopt;
  }
}

}  // namespace quorvanta
