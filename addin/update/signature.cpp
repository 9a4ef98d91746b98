/*
 * Passes a file when Windows trusts its Authenticode signature and the signer bears the expected
 * name. Windows gives its verdict first, and the name that Signature_GetSignerInfo reads out of
 * the file is compared after that. Each verdict is also printed to standard output, which has no
 * effect on the answer.
 */
#include "addin/update/signature.h"

#include "foundation/system/win32.h"

#include <softpub.h>
#include <wintrust.h>

#include <cstdio>

#include "addin/update/signer_info.h"
#include "foundation/system/scope_exit.h"
#include "foundation/text/code_page.h"

namespace quorvanta {
namespace {

// Verifying leaves a state handle in `request`, and closing frees it, so both calls must get the
// same structure.
LONG CallTrustProvider(WINTRUST_DATA& request, DWORD state_action) {
  GUID authenticode = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  request.dwStateAction = state_action;
  return WinVerifyTrust(nullptr, &authenticode, &request);
}

// TRUST_E_NOSIGNATURE alone does not tell a file without a signature from one whose signature
// could not be examined. The last error does.
bool MeansUnsigned(HRESULT reason) {
  return reason == TRUST_E_NOSIGNATURE || reason == TRUST_E_SUBJECT_FORM_UNKNOWN ||
         reason == TRUST_E_PROVIDER_UNKNOWN;
}

void PrintVerdict(LONG verdict, HRESULT reason, const std::string& file) {
  switch (verdict) {
    case ERROR_SUCCESS:
      std::printf("The file \"%s\" is signed and the signature was verified.\n", file.c_str());
      break;
    case TRUST_E_NOSIGNATURE:
      std::printf(MeansUnsigned(reason) ? "The file \"%s\" is not signed.\n"
                                        : "An unknown error occurred trying to verify the "
                                          "signature of the \"%s\" file.\n",
                  file.c_str());
      break;
    case TRUST_E_EXPLICIT_DISTRUST:
      std::puts("The signature is present, but specifically disallowed.");
      break;
    case TRUST_E_SUBJECT_NOT_TRUSTED:
      std::puts("The signature is present, but not trusted.");
      break;
    case CRYPT_E_SECURITY_SETTINGS:
      std::puts(
          "CRYPT_E_SECURITY_SETTINGS - The hash representing the subject or the publisher wasn't "
          "explicitly trusted by the admin and admin policy has disabled user trust. No signature, "
          "publisher or timestamp errors.");
      break;
    default:
      std::printf("Error is: 0x%x.\n", static_cast<unsigned>(verdict));
  }
}

bool HasTrustedSignature(const std::wstring& path) {
  WINTRUST_FILE_INFO file{.cbStruct = sizeof file, .pcwszFilePath = path.c_str()};
  WINTRUST_DATA request{.cbStruct = sizeof request,
                        .dwUIChoice = WTD_UI_NONE,
                        .fdwRevocationChecks = WTD_REVOKE_NONE,
                        .dwUnionChoice = WTD_CHOICE_FILE,
                        .pFile = &file};
  const LONG verdict = CallTrustProvider(request, WTD_STATEACTION_VERIFY);
  // Read at once, since the calls below may overwrite the last error.
  const auto reason = static_cast<HRESULT>(GetLastError());
  // The state is closed whatever the verdict. Declared last, this runs while `request`, `file` and
  // `path` still exist.
  const ScopeExit close_state([&] { CallTrustProvider(request, WTD_STATEACTION_CLOSE); });

  PrintVerdict(verdict, reason, WideToAnsi(path));
  return verdict == ERROR_SUCCESS;
}

}  // namespace

bool Signature_VerifyFile(const std::wstring& path, std::wstring_view publisher) {
  // An empty publisher would otherwise equal the empty subject name of a signer whose certificate
  // was not found.
  if (!HasTrustedSignature(path) || publisher.empty()) return false;
  const std::optional<SignerInfo> signer = Signature_GetSignerInfo(path);
  // The comparison is exact: "Example Ltd" does not pass for "example ltd".
  return signer && signer->subject_name == publisher;
}

}  // namespace quorvanta
