#include "protocol/packet/key_list.h"

#include <charconv>
#include <optional>

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr char kListMark[] = "b";
constexpr char kPlainMark[] = "$";
constexpr char kZerosMark[] = "*";
constexpr char kEndMark[] = "|";

// Each stands for its position. None of them can begin an id.
constexpr std::string_view kValueDigits = "GHIJKLMNOPABCDEF";

constexpr size_t kIdLength = 8;
constexpr size_t kLongestValue = 20;
constexpr size_t kMostDigits = 9;
constexpr size_t kMostZeros = 9;
constexpr size_t kMostEntries = 929'292;

std::string HexForm(int64_t value) {
  std::string text = StringPrintf("%016llX", static_cast<uint64_t>(value));
  for (char& digit : text) {
    if (IsDigit(digit)) digit = kValueDigits[digit - '0'];
  }
  return text;
}

std::string ValueForm(int64_t value) {
  if (value == 0) return {};
  const std::string decimal = std::to_string(value);
  const std::string front = decimal.substr(0, decimal.find_last_not_of('0') + 1);
  const size_t zeros = decimal.size() - front.size();
  const size_t digits = front.size() - (value < 0 ? 1 : 0);

  if (zeros > kMostZeros || digits > kMostDigits) return HexForm(value);
  if (zeros == 0) return kPlainMark + front + kEndMark;
  return kZerosMark + std::to_string(zeros - 1) + front + kEndMark;
}

std::string_view Take(std::string_view& text, size_t most) {
  const std::string_view taken = text.substr(0, most);
  text.remove_prefix(taken.size());
  return taken;
}

uint32_t TakeId(std::string_view& text) {
  const std::string_view digits = Take(text, kIdLength);
  uint32_t id = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
  return id;
}

std::string_view TakeDecimal(std::string_view& text) {
  return Take(text, std::min(text.substr(0, kLongestValue).find(kEndMark), kLongestValue));
}

std::optional<int64_t> TakeWithZeros(std::string_view& text) {
  const std::string_view digits = TakeDecimal(text);
  if (digits.empty() || !IsDigit(digits[0])) return std::nullopt;
  return LeadingInt64(std::string(digits.substr(1)).append(digits[0] - '0' + 1, '0'));
}

// Takes nothing, which is 0, where the next id follows at once.
int64_t TakeHex(std::string_view& text) {
  uint64_t value = 0;
  const size_t length = text.substr(0, kLongestValue).find_first_not_of(kValueDigits);
  for (const char digit : Take(text, std::min(length, kLongestValue))) {
    value = value * kValueDigits.size() + kValueDigits.find(digit);
  }
  return static_cast<int64_t>(value);
}

std::optional<int64_t> TakeValue(std::string_view& text) {
  if (TakePrefix(text, kZerosMark)) return TakeWithZeros(text);
  if (TakePrefix(text, kPlainMark)) return LeadingInt64(TakeDecimal(text));
  return TakeHex(text);
}

}  // namespace

void ZarnLibKeyList::Parse(std::string_view text) {
  entries_.clear();
  text = BeforeNul(text);
  if (!TakePrefix(text, kListMark)) return;
  while (!text.empty() && entries_.size() < kMostEntries) {
    Entry& entry = Reserve();
    entry.id = TakeId(text);
    const std::optional<int64_t> value = TakeValue(text);
    if (!value) return;
    entry.value = *value;
    TakePrefix(text, kEndMark);
  }
}

std::string ZarnLibKeyList::Format(size_t size, bool quoted) const {
  const std::string quote = quoted ? "\"" : "";
  std::string text = entries_.empty() ? quote : quote + kListMark;
  const auto fits = [&](size_t more) { return text.size() + more + quote.size() < size; };
  if (!fits(0)) return {};

  for (const Entry& entry : entries_) {
    const std::string item = StringPrintf("%08x", entry.id) + ValueForm(entry.value);
    if (fits(item.size())) text += item;
  }
  return text + quote;
}

}  // namespace quorvanta
