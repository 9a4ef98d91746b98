// What the fuzzers share.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "foundation/containers/byte_reader.h"

// Ends the run, whereupon libFuzzer saves the input.
#define REQUIRE(holds) ((holds) ? void() : quorvanta::test::Broken(__FILE__, __LINE__, #holds))

namespace quorvanta::test {

[[noreturn]] inline void Broken(const char* file, int line, const char* promise) {
  std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, promise);
  std::abort();
}

// An empty view lies anywhere.
inline bool LiesIn(ByteSpan view, ByteSpan bytes) {
  return view.empty() ||
         (view.data() >= bytes.data() && view.data() + view.size() <= bytes.data() + bytes.size());
}

inline bool IsSameView(ByteSpan a, ByteSpan b) { return a.size() == b.size() && LiesIn(a, b); }

// Calls `read` on the reader and checks what every decoder promises: it takes something or gives
// nothing, needs all that it takes, and needs no more. `check` gets the item and its bytes.
template <typename Read, typename Check>
auto ReadChecked(ByteReader& reader, Read read, Check check) {
  const ByteSpan before = reader.Rest();
  const auto item = read(reader);
  const ByteSpan taken = before.first(before.size() - reader.Rest().size());
  REQUIRE(item.has_value() == !taken.empty());
  if (!item) return item;

  ByteReader alone(taken);
  REQUIRE(read(alone) && alone.AtEnd());
  ByteReader cut_short(taken.first(taken.size() - 1));
  REQUIRE(!read(cut_short));
  check(*item, taken);
  return item;
}

}  // namespace quorvanta::test
