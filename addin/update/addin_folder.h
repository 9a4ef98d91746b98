#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/system/stream.h"

namespace quorvanta {

// The right to change the files in the add-in's folder. One updater has it at a time, however many
// copies of Excel use the folder. Failures go to the error list. Belongs to one thread.
class AddinFolder {
 public:
  // Nothing when the folder cannot be written to, or (which is no failure) another updater has it.
  static std::optional<AddinFolder> Claim(const std::wstring& addin_path);

  // Puts `image` in the add-in's place, if it is an add-in and `publisher` has signed it. The old
  // file is kept beside it, and stays where it was when the answer is false.
  [[nodiscard]] bool Install(int32_t build, std::string_view image,
                             std::wstring_view publisher) const;

 private:
  AddinFolder(std::wstring addin_path, Stream probe)
      : addin_path_(std::move(addin_path)), probe_(std::move(probe)) {}

  std::wstring PathOfBuild(int32_t build) const;
  bool SwapIn(const std::wstring& candidate) const;

  std::wstring addin_path_;
  Stream probe_;
};

// Adds "Update Download for new version failed." and the reason to the error list.
void ReportFailedUpdate(std::string_view reason);

}  // namespace quorvanta
