#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/sync/synchronized.h"

namespace quorvanta {

class ServerProfile;

// What the updater compares an offered build with.
inline constexpr int32_t kBuildNumber = 240813;

// Bit n of a day mask is day n of the week, Sunday being 0.
inline constexpr int32_t kEveryDay = 0b111'1111;
inline constexpr int32_t kEveryDayButThursday = 0b110'1111;

// Where new builds, pages and reference data come from. Nothing is fetched from an empty name.
struct UpdateSource {
  std::string host;       // Reached over HTTPS. It may end with a colon and a port.
  std::string record;     // The name of the DNS TXT record that lists the published versions.
  std::string publisher;  // Who must have signed a new build, in UTF-8.
};

// The source that was chosen when the add-in was built.
UpdateSource BuiltInUpdateSource();

// The add-in's configuration. Any thread may read or change any member. The values here are in
// force until a settings file has been read.
struct AddinContext {
  // The integer part of the report level, which selects the set of web pages.
  int32_t PageLevel() const;

  Synchronized<std::wstring> addin_path;
  Synchronized<std::wstring> data_folder;  // Ends with a backslash, unless it is empty.

  std::atomic<ServerProfile*> active_profile = nullptr;
  Synchronized<std::string> active_server_name;  // As the settings file gave it, in UTF-8.

  std::atomic<int32_t> auto_update = 1;
  std::atomic<int32_t> auto_update_day_mask = kEveryDayButThursday;
  std::atomic<int32_t> auto_update_release_type = 0;
  Synchronized<UpdateSource> update_source{BuiltInUpdateSource()};
  std::atomic<double> using_report_level = 0.0;
  std::atomic<int32_t> web_server_port = 0;  // 0 lets the system choose.
  std::atomic<int32_t> web_server_autostart = 0;
  std::atomic<int32_t> auto_cache = 1;
  std::atomic<int32_t> start_count = 0;

  // Set for good once an opening could not read the settings file, since it may have turned
  // updates off: the settings in force then are the defaults.
  std::atomic<bool> settings_went_unread = false;
};

AddinContext& TheAddinContext();

}  // namespace quorvanta
