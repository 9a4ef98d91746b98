#include "protocol/diagnostics/unique_id.h"

#include <atomic>
#include <charconv>
#include <optional>

#include "foundation/system/clock.h"
#include "foundation/system/mac_address.h"
#include "foundation/system/random.h"
#include "foundation/text/ascii.h"
#include "foundation/text/base32.h"
#include "foundation/text/md5.h"

namespace quorvanta {
namespace {

using HostPart = decltype(UniqueIdParts::host);

constexpr uint8_t kRecordMarker = 'Q';

constexpr uint8_t ByteOf(uint32_t word, int index) {
  return static_cast<uint8_t>(word >> 8 * index);
}

// There is room for the year's low six bits only.
uint32_t TimeWord(const SYSTEMTIME& time) {
  return uint32_t{time.wYear} << 26 | time.wMonth << 22 | time.wDay << 17 | time.wHour << 12 |
         time.wMinute << 6 | time.wSecond;
}

std::optional<HostPart> ParseMacAddress(std::string_view text) {
  HostPart host;
  for (uint8_t& byte : host) {
    const std::string_view digits = TakeField(text, "-");
    if (std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16).ec != std::errc()) {
      return std::nullopt;
    }
  }
  return host;
}

// No maker of adapters gives out an address that begins with 0x02.
HostPart InventHostPart(const SYSTEMTIME& utc) {
  constexpr uint8_t kLocallyAdministered = 0x02;
  const auto time_sum = static_cast<uint8_t>(utc.wDay + utc.wHour + utc.wMinute + utc.wSecond);
  const auto bits = static_cast<uint32_t>(RSRandom());
  return {kLocallyAdministered, time_sum,        ByteOf(bits, 0),
          ByteOf(bits, 1),      ByteOf(bits, 2), ByteOf(bits, 3)};
}

// Starting from a thread id keeps apart the counters of processes that start together.
uint32_t CounterSeed() {
  constexpr uint32_t kLargeEnough = 1 << 30;
  constexpr int kMostDoublings = 22;
  uint32_t seed = GetCurrentThreadId();
  for (int doubled = 0; doubled < kMostDoublings && seed < kLargeEnough; ++doubled) seed *= 2;
  return seed;
}

// The character as the alphabet writes it, if it has it.
std::optional<char> InAlphabet(char c) {
  if (kIdentifierAlphabet.find(ToUpper(c)) == std::string_view::npos) return std::nullopt;
  return ToUpper(c);
}

// One or two characters for each of the last 16 bytes.
std::string EncodeTail(std::string_view tail) {
  constexpr size_t kMostBytes = 16;
  std::string encoded;
  for (const char c : tail.substr(tail.size() - std::min(tail.size(), kMostBytes))) {
    if (const std::optional<char> kept = InAlphabet(c)) {
      encoded += *kept;
    } else {
      encoded += {kIdentifierAlphabet[c & 0xF], kIdentifierAlphabet[c >> 4 & 0xF]};
    }
  }
  return encoded;
}

}  // namespace

UniqueIdRecord UniqueIdParts::ToRecord() const {
  const uint32_t time = TimeWord(utc);
  // clang-format off
  return {kRecordMarker, static_cast<uint8_t>(utc.wYear >> 6),
          ByteOf(time, 3), ByteOf(time, 2),
          host[0], host[1], host[2], host[3], host[4], host[5],
          ByteOf(time, 1), ByteOf(time, 0),
          ByteOf(thread_id, 0), ByteOf(thread_id, 1), ByteOf(thread_id, 2), ByteOf(thread_id, 3),
          ByteOf(counter, 0), ByteOf(counter, 1), ByteOf(counter, 2), ByteOf(counter, 3)};
  // clang-format on
}

UniqueIdRecord UniqueId_Fill() {
  const SYSTEMTIME utc = UtcNow();
  static const HostPart host =
      ParseMacAddress(RSGeneral_GetMacAddress()).value_or(InventHostPart(utc));
  static std::atomic<uint32_t> counter = CounterSeed();
  return UniqueIdParts{utc, host, GetCurrentThreadId(), ++counter}.ToRecord();
}

std::string UniqueId_New() { return UniqueId_Base32Encode(UniqueId_Fill()); }

void UniqueId_NewText(std::span<char, kUniqueIdLength + 1> terminated_text) {
  UniqueId_New().copy(terminated_text.data(), kUniqueIdLength);
  terminated_text.back() = '\0';
}

std::string UniqueId_AsString() {
  UniqueIdRecord record = UniqueId_Fill();
  // A draw is laid over the record at every byte, so most bytes are covered by four.
  for (size_t start = 0; start < record.size(); ++start) {
    auto bits = static_cast<uint32_t>(RSRandom());
    for (size_t at = start; at < record.size() && bits != 0; ++at, bits >>= 8) {
      record[at] ^= ByteOf(bits, 0);
    }
  }
  return UniqueId_Base32Encode(record);
}

std::string UniqueId_FromText(std::string_view text) {
  UniqueIdRecord record{};
  std::ranges::copy(MD5Of(text), record.begin());
  std::string id = UniqueId_Base32Encode(record);
  id.front() = 'M';
  return id;
}

std::string UniqueId_MakeFixed(std::string_view prefix, std::string_view tail) {
  constexpr size_t kLongestPrefix = 15;
  constexpr char kFiller = 'A';

  std::string id = "FIX";
  if (prefix.size() <= kLongestPrefix) {
    for (const char c : prefix) id += InAlphabet(c).value_or(kFiller);
  }
  const std::string ending = EncodeTail(tail);
  id.resize(kUniqueIdLength - ending.size(), kFiller);
  return id + ending;
}

}  // namespace quorvanta
