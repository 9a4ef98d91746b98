#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvanta {

// The password of a node. On disk it is encrypted for the current Windows user, so a profile file
// that came from another user or computer holds one that cannot be read here.
class Password {
 public:
  Password() = default;
  explicit Password(std::string_view text) : text_(text) {}

  // From the text in a profile file: the protected form, or else the password itself.
  static Password FromStoredText(std::string_view stored);

  // The protected form. An unreadable password stays as it was found, for whoever can read it.
  // Nothing, with the reason in GetLastError, when Windows refuses to encrypt.
  std::optional<std::string> ToStoredText() const;

  bool IsReadable() const { return unreadable_.empty(); }

  // Empty when it is not readable.
  const std::string& Text() const { return text_; }

  // The first and the last character around "...". Empty when that would be all of it.
  std::string Mask() const;

 private:
  std::string text_;
  std::string unreadable_;
};

}  // namespace quorvanta
