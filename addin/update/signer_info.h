#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvanta {

// Who a file says signed it. A text that the signature lacks is empty.
struct SignerInfo {
  std::wstring program_name;
  std::wstring publisher_link;
  std::wstring more_info_link;
  std::vector<uint8_t> serial_number;  // The lowest byte first.
  std::wstring issuer_name;
  std::wstring subject_name;
};

// The first signer of the file's embedded signature, or nothing when it has none. This only reads:
// believe it once Signature_VerifyFile has passed the file. Any thread may call it.
std::optional<SignerInfo> Signature_GetSignerInfo(const std::wstring& path);

}  // namespace quorvanta
