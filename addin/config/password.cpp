#include "addin/config/password.h"

#include "foundation/system/unique_handle.h"
#include "foundation/text/base64.h"
#include "foundation/text/code_page.h"

// After the Windows headers, which it needs.
#include <wincrypt.h>

namespace quorvanta {
namespace {

// The protected form is this mark and the Base64 form of the encrypted bytes.
constexpr std::string_view kProtectedMark = "{dpapi}";

DATA_BLOB BlobOf(std::string& bytes) {
  return {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
}

std::string TakeBytes(const DATA_BLOB& blob) {
  const UniqueResource<HLOCAL, LocalFree> owner(blob.pbData);
  return {reinterpret_cast<const char*>(blob.pbData), blob.cbData};
}

std::optional<std::string> Encrypt(std::string plain) {
  DATA_BLOB in = BlobOf(plain), out{};
  if (!CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  return TakeBytes(out);
}

std::optional<std::string> Decrypt(std::string encrypted) {
  DATA_BLOB in = BlobOf(encrypted), out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
    return std::nullopt;
  }
  return TakeBytes(out);
}

}  // namespace

Password Password::FromStoredText(std::string_view stored) {
  if (!stored.starts_with(kProtectedMark)) return Password(stored);
  const std::string encrypted =
      Base64::DecodeText(Base64::Alphabet::Standard, stored.substr(kProtectedMark.size()));
  if (const auto text = Decrypt(encrypted)) return Password(*text);
  Password password;
  password.unreadable_ = stored;
  return password;
}

std::optional<std::string> Password::ToStoredText() const {
  if (!IsReadable()) return unreadable_;
  if (text_.empty()) return std::string();
  const std::optional<std::string> encrypted = Encrypt(text_);
  if (!encrypted) return std::nullopt;
  return std::string(kProtectedMark) + Base64Encoded(*encrypted);
}

std::string Password::Mask() const {
  const std::wstring wide = Utf8ToWide(EnsureUtf8(text_));
  if (wide.size() <= 2) return {};
  return WideToUtf8(wide.front() + std::wstring(L"...") + wide.back());
}

}  // namespace quorvanta
