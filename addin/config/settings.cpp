#include "addin/config/settings.h"

#include <atomic>
#include <span>

#include "addin/config/addin_context.h"
#include "addin/config/config_file.h"
#include "addin/config/json_readers.h"
#include "addin/config/server_list.h"
#include "foundation/sync/thread.h"
#include "foundation/system/immortal.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

struct IntegerSetting {
  std::string_view key;
  std::atomic<int32_t> AddinContext::*value;
  int32_t when_missing;  // From a file that holds an object.
  int32_t without_file;
};

// The file has the report level between these two groups.
constexpr IntegerSetting kUpdateSettings[] = {
    {"autoupdate", &AddinContext::auto_update, 1, 1},
    {"autoupdatedaymask", &AddinContext::auto_update_day_mask, kEveryDay, kEveryDayButThursday},
    {"autoupdatereleasetype", &AddinContext::auto_update_release_type, 0, 0},
};
constexpr IntegerSetting kServiceSettings[] = {
    {"webserverport", &AddinContext::web_server_port, 0, 0},
    {"webserverautostart", &AddinContext::web_server_autostart, 0, 0},
    {"autocache", &AddinContext::auto_cache, 1, 1},
};
constexpr std::span<const IntegerSetting> kIntegerSettings[] = {kUpdateSettings, kServiceSettings};

constexpr std::string_view kReportLevelKey = "usingreportlevel";
constexpr std::string_view kStartCountKey = "startcount";
constexpr std::string_view kActiveServerKey = "activeserver";

// The user may have turned updates off in the file.
constexpr std::string_view kUnreadSettingsMean = "Self-update is off until Excel is started again";

struct SettingsFile {
  SlimLock lock;
  std::wstring path;
  JsonDocument document;
  // It could not be read at the last opening, so no save may replace it. Written under the lock,
  // and read without it by worksheet functions, which must not wait for a save.
  std::atomic<bool> held = false;
};

SettingsFile& TheSettingsFile() {
  static Immortal<SettingsFile> file;
  return *file;
}

// One thread at a time saves for Settings_SaveSoon, and saves again while more are wanted.
struct SoonSaves {
  std::atomic<bool> wanted = false;
  std::atomic<bool> saving = false;
};

SoonSaves& TheSoonSaves() {
  static Immortal<SoonSaves> saves;
  return *saves;
}

// Whoever wants a save after the last look at `wanted` finds `saving` false, and starts a thread.
void SaveWhileWanted() {
  SoonSaves& saves = TheSoonSaves();
  do {
    while (saves.wanted.exchange(false)) Settings_Save();
    saves.saving = false;
  } while (saves.wanted && !saves.saving.exchange(true));
}

const IntegerSetting* FindSetting(std::string_view key) {
  for (const auto group : kIntegerSettings) {
    for (const IntegerSetting& setting : group) {
      if (EqualsNoCase(setting.key, key)) return &setting;
    }
  }
  return nullptr;
}

UpdateSource ReadUpdateSource(const JsonValue& settings) {
  const UpdateSource built_in = BuiltInUpdateSource();
  return {.host = Json_GetString(settings, "updatehost", built_in.host),
          .record = Json_GetString(settings, "updaterecord", built_in.record),
          .publisher = EnsureUtf8(Json_GetString(settings, "updatepublisher", built_in.publisher))};
}

// What a first opening without a file gives.
void ReadDefaults(AddinContext& context) {
  for (const auto group : kIntegerSettings) {
    for (const IntegerSetting& setting : group) context.*setting.value = setting.without_file;
  }
  context.using_report_level = 0.0;
  context.update_source.Set(BuiltInUpdateSource());
  context.active_server_name.Set({});
  context.start_count = 0;
}

void ReadSettings(const JsonValue& settings, AddinContext& context) {
  for (const auto group : kIntegerSettings) {
    for (const IntegerSetting& setting : group) {
      context.*setting.value = Json_GetInt(settings, setting.key, setting.when_missing);
    }
  }
  context.using_report_level = Settings_GetReportLevel(settings, 0.0);
  context.update_source.Set(ReadUpdateSource(settings));
  context.active_server_name.Set(EnsureUtf8(Json_GetString(settings, kActiveServerKey)));
  context.start_count = std::min(Json_GetInt(settings, kStartCountKey, 0), INT32_MAX - 1) + 1;
}

// False when the file holds no settings. Whatever an earlier opening read is forgotten.
bool ReadSettingsFile(const std::wstring& path, ConfigFileReader& reader) {
  SettingsFile& file = TheSettingsFile();
  AddinContext& context = TheAddinContext();
  const ExclusiveLock loading(file.lock);
  file.path = path;
  const FileFound found = reader.Read(path, file.document, kUnreadSettingsMean);
  file.held = found == FileFound::Held;
  if (found == FileFound::Held || found == FileFound::PutAside) context.settings_went_unread = true;
  context.active_profile = nullptr;
  if (found != FileFound::Object) {
    ReadDefaults(context);
    return false;
  }
  ReadSettings(file.document, context);
  return true;
}

// The caller holds the file's lock.
bool WriteSettingsFile(SettingsFile& file) {
  // The opening named the file and why; a refused save of the page says "Not saved".
  if (file.held) return false;
  const AddinContext& context = TheAddinContext();
  JsonDocument& document = file.document;
  const auto set = [&](std::string_view key, JsonValue value) {
    SetMember(document, key, std::move(value), document.GetAllocator());
  };

  const auto set_all = [&](std::span<const IntegerSetting> settings) {
    for (const IntegerSetting& setting : settings) {
      set(setting.key, JsonValue((context.*setting.value).load()));
    }
  };

  if (!document.IsObject()) document.SetObject();
  set_all(kUpdateSettings);
  set(kReportLevelKey, JsonValue(context.using_report_level.load()));
  set_all(kServiceSettings);
  set(kStartCountKey, JsonValue(context.start_count.load()));
  if (const ServerProfile* const active = context.active_profile) {
    set(kActiveServerKey, JsonValue(active->Name(), document.GetAllocator()));
  }
  return SaveConfigFile(file.path, document);
}

}  // namespace

void Settings_Load(const std::wstring& path, ConfigFileReader& reader,
                   const WebServerStarter& start_web_server) {
  if (!ReadSettingsFile(path, reader)) return;
  const AddinContext& context = TheAddinContext();
  if (const std::string name = context.active_server_name.Get(); !name.empty()) {
    ServerList_Activate(name, SaveSettings::No);
  }
  Settings_Save();
  if (context.web_server_autostart != 0 && start_web_server) start_web_server();
}

bool Settings_Save() {
  SettingsFile& file = TheSettingsFile();
  const ExclusiveLock saving(file.lock);
  return WriteSettingsFile(file);
}

void Settings_SaveSoon() {
  SoonSaves& saves = TheSoonSaves();
  saves.wanted = true;
  if (saves.saving.exchange(true)) return;
  if (StartThread(SaveWhileWanted)) return;
  // Without a thread, the change would be lost at the next opening.
  saves.saving = false;
  Settings_Save();
}

bool Settings_FileIsHeld() { return TheSettingsFile().held; }

bool Settings_Change(std::string_view key, int32_t value) {
  const IntegerSetting* const setting = FindSetting(key);
  if (!setting) return true;

  SettingsFile& file = TheSettingsFile();
  const ExclusiveLock saving(file.lock);
  std::atomic<int32_t>& current = TheAddinContext().*setting->value;
  const int32_t before = current.exchange(value);
  if (WriteSettingsFile(file)) return true;
  current = before;
  return false;
}

double Settings_GetReportLevel(const JsonValue& settings, double fallback) {
  const JsonValue* const level = FindMember(settings, kReportLevelKey);
  if (!level) return fallback;
  if (level->IsNumber()) return level->GetDouble();
  if (level->IsBool()) return level->GetBool() ? 1.0 : 0.0;
  const bool is_numeral = level->IsString() && std::ranges::any_of(StringOf(*level), IsDigit);
  return is_numeral ? LeadingDouble(StringOf(*level)) : fallback;
}

}  // namespace quorvanta
