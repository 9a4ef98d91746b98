#include "protocol/diagnostics/machine_id.h"

#include "foundation/system/immortal.h"
#include "foundation/system/mac_address.h"
#include "foundation/text/ascii.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

constexpr SystemCommand kListAdapters{L"ipconfig.exe", "/all  "};
constexpr SystemCommand kListDrives{L"wbem\\wmic.exe", "path win32_diskdrive get /format:list"};
constexpr SystemCommand kListProduct{L"wbem\\wmic.exe", "csproduct list /format:list"};
constexpr std::string_view kLineEnds = "\r\n";

constexpr FieldId kListedAddressField = 110;
constexpr FieldId kOwnAddressField = 120;

// How a line of a listing begins, and the field that gets the rest of it.
struct ListedProperty {
  std::string_view key;
  FieldId field;
};

constexpr ListedProperty kDriveProperties[] = {{"SerialNumber=", 123}, {"Model=", 124}};
constexpr ListedProperty kProductProperties[] = {
    {"IdentifyingNumber=", 130}, {"Name=", 125}, {"UUID=", 126}, {"Vendor=", 127}};

// wmic ends its lines with two carriage returns and a line feed.
std::string_view TakeLine(std::string_view& listing) { return Trimmed(TakeField(listing, "\n")); }

// Gives whether it added a field.
bool AddDriveProperty(ZarnLibClient& client, std::string_view line) {
  for (const auto& [key, field] : kDriveProperties) {
    if (line.size() > key.size() && StartsWithNoCase(line, key)) {
      client.AddString(field, line.substr(key.size()));
      return true;
    }
  }
  return false;
}

// The first value of each property, wherever its key stands behind the start of the listing.
void AddFirstProductValues(ZarnLibClient& client, std::string_view listing) {
  for (const auto& [key, field] : kProductProperties) {
    const size_t at = listing.find(key);
    if (at == 0 || at == std::string_view::npos) continue;
    client.AddString(field, TrimmedRight(Before(listing.substr(at + key.size()), kLineEnds)));
  }
}

std::string MakeMachinePacket(const CommandRunner& run) {
  ZarnLibClient client;
  client.BeginPacket("TUSH");
  client.AddMachineId(kOwnAddressField, /*compact=*/false);
  const std::string drives = run(kListDrives);
  for (std::string_view rest = drives; !rest.empty();) AddDriveProperty(client, TakeLine(rest));
  AddFirstProductValues(client, run(kListProduct));
  return std::string(AsText(client.GetTxBuffer()));
}

ByteSpan MachinePacket(const CommandRunner& run) {
  static const Immortal<std::string> packet(MakeMachinePacket(run));
  return AsBytes(*packet);
}

}  // namespace

void MachineId_BuildPacket(ZarnLibClient& client, const CommandRunner& run) {
  client.AttachTxBuffer(MachinePacket(run), Attach::Copy);
}

void MachineId_AppendPacket(ZarnLibClient& client, const CommandRunner& run) {
  client.AppendPacket(MachinePacket(run));
}

int MachineId_AddMacAddresses(ZarnLibClient& client, const CommandRunner& run) {
  client.Reset();
  client.BeginPacket(kDataSetVerb);
  const std::vector<std::string> addresses = MacAddressesInListing(run(kListAdapters));
  for (std::string address : addresses) {
    std::erase_if(address, [](char c) { return !IsDigit(c) && !IsLetter(c); });
    client.AddString(kListedAddressField, address);
  }
  return static_cast<int>(addresses.size());
}

int MachineId_AddDiskDrives(ZarnLibClient& client, const CommandRunner& run) {
  client.Reset();
  client.BeginPacket(kArrayVerb);
  const std::string listing = run(kListDrives);
  int drives = 0;
  for (std::string_view rest = listing; !rest.empty();) {
    // A drive's lines go on to the next blank one.
    ZarnLibClient drive;
    drive.BeginPacket("DISK");
    bool described = false;
    for (std::string_view line = TakeLine(rest); !line.empty(); line = TakeLine(rest)) {
      described |= AddDriveProperty(drive, line);
    }
    if (!described) continue;
    client.AppendPacket(drive);
    ++drives;
  }
  return drives;
}

void MachineId_AddProductInfo(ZarnLibClient& client, const CommandRunner& run) {
  client.Reset();
  client.BeginPacket(kDataSetVerb);
  const std::string listing = run(kListProduct);
  for (std::string_view rest = listing; !rest.empty();) {
    const std::string_view line = TakeLine(rest);
    for (const auto& [key, field] : kProductProperties) {
      if (StartsWithNoCase(line, key)) client.AddString(field, line.substr(key.size()));
    }
  }
}

}  // namespace quorvanta
