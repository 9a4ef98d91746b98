/*
 * Reads the signer's details out of a file's embedded PKCS #7 signature. CryptQueryObject yields a
 * message and a store of certificates. The message gives the signer's record, whose attributes
 * hold the program name and links, and whose issuer and serial number lead to the certificate in
 * the store. No trust is decided here.
 */
#include "addin/update/signer_info.h"

#include "foundation/system/win32.h"

#include <wincrypt.h>
#include <wintrust.h>

#include <span>

#include "foundation/system/unique_handle.h"
#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// No flag means the subject; CERT_NAME_ISSUER_FLAG asks for the issuer instead.
constexpr DWORD kSubjectName = 0;

// UniqueResource gets a function of one argument, and CertCloseStore takes two.
void CloseStore(HCERTSTORE store) { CertCloseStore(store, 0); }
using CertificateStore = UniqueResource<HCERTSTORE, CloseStore>;
using Certificate = UniqueResource<PCCERT_CONTEXT, CertFreeCertificateContext>;
using SignedMessage = UniqueResource<HCRYPTMSG, CryptMsgClose>;

// A structure followed by the data that its members point to.
template <typename T>
using LocalBlock = UniqueResource<T*, LocalFree>;

// CryptoAPI is called twice for such a block: for its size, and then to fill it.
template <typename T, typename Fill>
LocalBlock<T> Fetch(Fill fill) {
  // `fill` gets a null block to report the size, then the real one. The result is empty if either
  // call or the allocation fails, so callers test it before use.
  DWORD size = 0;
  if (!fill(nullptr, &size)) return {};
  LocalBlock<T> block(static_cast<T*>(LocalAlloc(LPTR, size)));
  if (block && !fill(block.Get(), &size)) block.Reset();
  return block;
}

std::wstring TextOf(const wchar_t* text) { return text ? text : L""; }

// The choice tells which member of the union is valid. A link of another kind, or none, gives an
// empty text.
std::wstring TextOf(const SPC_LINK* link) {
  if (link && link->dwLinkChoice == SPC_URL_LINK_CHOICE) return TextOf(link->pwszUrl);
  if (link && link->dwLinkChoice == SPC_FILE_LINK_CHOICE) return TextOf(link->pwszFile);
  return {};
}

std::wstring DisplayName(const Certificate& certificate, DWORD whose) {
  const auto get = [&](wchar_t* buffer, DWORD size) {
    return CertGetNameStringW(certificate.Get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, whose, nullptr,
                              buffer, size);
  };
  // Both counts include the terminator.
  const DWORD size = get(nullptr, 0);
  std::wstring name(size, L'\0');
  // For "Shop" both calls return 5, and the name is cut to 4 characters. The test for 0 keeps the
  // subtraction from wrapping round.
  const DWORD written = get(name.data(), size);
  name.resize(written > 0 ? written - 1 : 0);
  return name;
}

void Signature_GetProgramName(const CMSG_SIGNER_INFO& signer, SignerInfo& info) {
  for (const CRYPT_ATTRIBUTE& attribute :
       std::span(signer.AuthAttrs.rgAttr, signer.AuthAttrs.cAttr)) {
    // The value is decoded through `rgValue`, so an attribute without values is passed over.
    if (ViewOf(attribute.pszObjId) != SPC_SP_OPUS_INFO_OBJID || attribute.cValue == 0) continue;
    const auto opus = Fetch<SPC_SP_OPUS_INFO>([&](void* block, DWORD* size) {
      return CryptDecodeObject(kEncoding, SPC_SP_OPUS_INFO_OBJID, attribute.rgValue->pbData,
                               attribute.rgValue->cbData, 0, block, size);
    });
    if (!opus) return;
    // The texts lie inside the block, which is freed on return, so they are copied.
    info.program_name = TextOf(opus.Get()->pwszProgramName);
    info.publisher_link = TextOf(opus.Get()->pPublisherInfo);
    info.more_info_link = TextOf(opus.Get()->pMoreInfo);
    return;
  }
}

void Signature_GetSignerName(const CMSG_SIGNER_INFO& signer, const CertificateStore& store,
                             SignerInfo& info) {
  // CERT_FIND_SUBJECT_CERT matches on these two members, which together identify a certificate.
  const CERT_INFO wanted{.SerialNumber = signer.SerialNumber, .Issuer = signer.Issuer};
  const Certificate certificate(CertFindCertificateInStore(
      store.Get(), kEncoding, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
  // The names stay empty, so Signature_VerifyFile refuses the file.
  if (!certificate) return;

  const CRYPT_INTEGER_BLOB& serial = certificate.Get()->pCertInfo->SerialNumber;
  info.serial_number.assign(serial.pbData, serial.pbData + serial.cbData);
  info.issuer_name = DisplayName(certificate, CERT_NAME_ISSUER_FLAG);
  info.subject_name = DisplayName(certificate, kSubjectName);
}

}  // namespace

std::optional<SignerInfo> Signature_GetSignerInfo(const std::wstring& path) {
  CertificateStore store;
  SignedMessage message;
  if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(),
                        CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED, CERT_QUERY_FORMAT_FLAG_BINARY,
                        0, nullptr, nullptr, nullptr, store.Put(), message.Put(), nullptr)) {
    return std::nullopt;
  }
  // Index 0 is the first signer. The record points into its own block, which therefore has to
  // outlive both calls below.
  const auto signer = Fetch<CMSG_SIGNER_INFO>([&](void* block, DWORD* size) {
    return CryptMsgGetParam(message.Get(), CMSG_SIGNER_INFO_PARAM, 0, block, size);
  });
  if (!signer) return std::nullopt;

  SignerInfo info;
  Signature_GetProgramName(*signer.Get(), info);
  Signature_GetSignerName(*signer.Get(), store, info);
  return info;
}

}  // namespace quorvanta
