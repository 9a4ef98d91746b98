// The two readers of the compact coding.
#include <cmath>
#include <utility>

#include "foundation/value/compact_code.h"
#include "protocol/packet/compact_value.h"
#include "tests/fuzz/checks.h"

namespace quorvanta::test {
namespace {

bool EndsWith(ByteSpan bytes, ByteSpan end) { return AsText(bytes).ends_with(AsText(end)); }

// Nothing is made up, and a value holds only what its kind says.
void CheckValue(const CompactValue& value, ByteSpan taken) {
  constexpr double kBeyondEightDigits = 1e8;
  const CompactKind kind = value.kind;
  REQUIRE(value.text.empty() || IsSameView(AsBytes(value.text), taken.last(value.text.size())));
  REQUIRE(value.text.empty() || kind == CompactKind::Text);

  if (kind == CompactKind::Int32) {
    REQUIRE(std::in_range<int32_t>(value.integer));
  } else if (kind == CompactKind::Int64 || kind == CompactKind::Money) {
    REQUIRE(EndsWith(taken, BytesOf(value.integer)));
  } else if (CompactCode{taken.front()} == CompactCode::NibbleDecimal) {
    REQUIRE(std::abs(value.real) < kBeyondEightDigits && taken.size() <= 1 + sizeof(uint32_t));
  } else if (kind == CompactKind::Double || kind == CompactKind::Date) {
    REQUIRE(EndsWith(taken, BytesOf(value.real)));
  } else {
    REQUIRE(value.integer == 0 && value.real == 0);
  }
}

// Every value of a column is the same value in a step result, but for a counted text of no length.
void CheckColumnValue(const CompactValue& value, ByteSpan taken) {
  CheckValue(value, taken);
  ByteReader stream(taken);
  const std::optional<CompactValue> step = ReadStepValue(stream);
  REQUIRE(step && stream.AtEnd());
  REQUIRE(step->kind == (value.kind == CompactKind::None ? CompactKind::Text : value.kind));
  REQUIRE(step->integer == value.integer && step->text == value.text);
  REQUIRE(EndsWith(BytesOf(step->real), BytesOf(value.real)));
}

// A step result knows no bad code, so only a value that is cut short stays behind.
void CheckLeftOver(ByteSpan rest) {
  if (rest.empty()) return;
  const CompactCode code{rest.front()};
  REQUIRE(code == CompactCode::LongText || code == CompactCode::ShortText ||
          rest.size() <= sizeof(int64_t));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader column({data, size});
  while (ReadChecked(column, ReadColumnValue, CheckColumnValue)) continue;

  ByteReader step({data, size});
  while (ReadChecked(step, ReadStepValue, CheckValue)) continue;
  CheckLeftOver(step.Rest());
  return 0;
}

}  // namespace quorvanta::test
