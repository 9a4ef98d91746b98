#include "protocol/diagnostics/host_identity.h"

#include <bit>

#include "foundation/system/immortal.h"
#include "foundation/system/unique_handle.h"
#include "foundation/text/base32.h"

namespace quorvanta {
namespace {

constexpr uint16_t kFormatLevel = 10;
constexpr FieldId kFormatLevelField = 100;

#pragma pack(push, 1)
struct HostBlock {
  uint16_t level;
  uint32_t volume_serial_number;
  uint32_t folder_index_high;
  uint32_t folder_index_low;
  uint16_t computer_name_checksum;
};
#pragma pack(pop)

// All zero when it cannot be had.
BY_HANDLE_FILE_INFORMATION WorkingFolderInformation() {
  const FileHandle folder(
      CreateFileW(L".", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!folder || !GetFileInformationByHandle(folder.Get(), &information)) return {};
  return information;
}

uint16_t ComputerNameChecksum() {
  char name[MAX_PATH];
  DWORD length = sizeof name;
  if (!GetComputerNameA(name, &length)) return 0;
  int sum = 0;
  for (const char c : std::string_view(name, length)) sum += static_cast<int8_t>(c);
  return static_cast<uint16_t>(sum);
}

std::string CurrentHostKey() {
  const BY_HANDLE_FILE_INFORMATION folder = WorkingFolderInformation();
  const HostBlock block{kFormatLevel, folder.dwVolumeSerialNumber, folder.nFileIndexHigh,
                        folder.nFileIndexLow, ComputerNameChecksum()};
  return UniqueId_Base32Encode(std::bit_cast<std::array<uint8_t, 16>>(block));
}

}  // namespace

std::string RSGeneral_HostKey() {
  static const Immortal<std::string> key(CurrentHostKey());
  return *key;
}

std::unique_ptr<ZarnLibClient> RSFlow_HostIdentity(int level) {
  if (level != 0 && level < kFormatLevel) return nullptr;
  auto identity = std::make_unique<ZarnLibClient>();
  identity->BeginPacket(kDataSetVerb);
  identity->AddLong(kFormatLevelField, kFormatLevel);
  identity->AddString(kHostKeyField, CurrentHostKey());
  return identity;
}

}  // namespace quorvanta
