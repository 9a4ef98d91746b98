// What the settings file and the profile files have in common.
#pragma once

#include <string>
#include <string_view>

#include "foundation/system/clock.h"
#include "foundation/text/json.h"

namespace quorvanta {

// What an opening found in place of a settings or profile file.
enum class FileFound {
  Object,    // A JSON object, which is now in the document.
  Missing,   // No file: the defaults hold, and the next save writes a fresh one.
  Empty,     // Shorter than "{}": as Missing.
  PutAside,  // Bytes that are not a JSON object, renamed to keep them for the user: as Missing.
  Held,      // A file that could not be read. It is left as it is, and nothing is saved over it.
};

// Reads the files of one opening. A file that another program has open without sharing, as some
// synchronisers and scanners do for a moment, is tried again, within one allowance of time for all
// the files together, so that one held for good does not hold up Excel for long. Each file that
// is not read, or is put aside, is named in the error list with the reason. Excel's thread only.
class ConfigFileReader {
 public:
  static constexpr Milliseconds kPatience{500};

  explicit ConfigFileReader(Milliseconds patience = kPatience) : patience_(patience) {}

  // Fills `document` with the object of the file, or makes it null. `unread_means` tells the user
  // what else follows when the file is held or put aside.
  FileFound Read(const std::wstring& path, JsonDocument& document,
                 std::string_view unread_means = {});

 private:
  FileFound PutAside(const std::wstring& path, const std::string& fault,
                     std::string_view unread_means);

  // Runs `attempt` until it succeeds, fails for another reason than a file in use, or the
  // allowance is spent.
  template <typename Attempt>
  bool WhileInUse(Attempt attempt);

  Milliseconds patience_;
};

// Replaces the file by `contents` as compact JSON. False, with the file as it was and a message in
// the error list, when it could not be written.
[[nodiscard]] bool SaveConfigFile(const std::wstring& path, const JsonValue& contents);

// Tells the user that the file was not written, for the reason in GetLastError.
void ReportUnsavedFile(const std::wstring& path);

}  // namespace quorvanta
