#pragma once

#include <string>
#include <string_view>

namespace quorvanta {

// True when the file has a valid Authenticode signature whose signer is called exactly `publisher`.
// No file passes for an empty one. Any thread may call it.
[[nodiscard]] bool Signature_VerifyFile(const std::wstring& path, std::wstring_view publisher);

}  // namespace quorvanta
