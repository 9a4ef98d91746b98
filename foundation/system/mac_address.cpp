#include "foundation/system/mac_address.h"

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/system/process.h"
#include "foundation/system/win32.h"
#include "foundation/text/ascii.h"
#include "foundation/text/string_printf.h"

// The IP helper needs the socket declarations before it.
#include <iphlpapi.h>

namespace quorvanta {
namespace {

constexpr ULONG kAdapterListSize = 30'000;
constexpr ULONG kAddressSize = 6;
constexpr size_t kAddressTextLength = 17;
constexpr SystemCommand kListAdapters{L"ipconfig.exe", "/all        "};

std::string FromAdapters() {
  std::vector<std::byte> storage(kAdapterListSize);
  const auto first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(storage.data());
  ULONG size = kAdapterListSize;
  if (GetAdaptersAddresses(AF_INET, 0, nullptr, first, &size) != ERROR_SUCCESS) return {};

  for (const IP_ADAPTER_ADDRESSES* adapter = first; adapter; adapter = adapter->Next) {
    const BYTE* address = adapter->PhysicalAddress;
    if (adapter->PhysicalAddressLength != kAddressSize || address[0] == 0) continue;
    return StringPrintf("%2.2X-%2.2X-%2.2X-%2.2X-%2.2X-%2.2X", address[0], address[1], address[2],
                        address[3], address[4], address[5]);
  }
  return {};
}

std::string FromIpconfig() {
  const std::vector<std::string> addresses =
      MacAddressesInListing(RSGeneral_RunCapture(kListAdapters));
  return addresses.empty() ? std::string() : addresses.front();
}

}  // namespace

std::string RSGeneral_GetMacAddress() {
  static constinit SlimLock lock;
  static Immortal<std::string> address;

  const ExclusiveLock held(lock);
  if (address->empty()) *address = FromAdapters();
  if (address->empty()) *address = FromIpconfig();
  return *address;
}

std::vector<std::string> MacAddressesInListing(std::string_view listing) {
  std::vector<std::string> addresses;
  while (!listing.empty()) {
    const std::string_view line = TrimmedLeft(TakeField(listing, "\r\n"));
    const std::string_view value = Trimmed(After(line, ":"));
    if (StartsWithNoCase(line, "physical address") && value.size() == kAddressTextLength) {
      addresses.emplace_back(value);
    }
  }
  return addresses;
}

}  // namespace quorvanta
