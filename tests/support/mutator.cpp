#include "tests/support/mutator.h"

#include <gtest/gtest.h>

#include <atomic>

#include "foundation/system/environment.h"
#include "foundation/system/unique_handle.h"
#include "foundation/text/ascii.h"
#include "foundation/text/utf8.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

using namespace std::string_view_literals;

constexpr size_t kMostDamages = 3;
constexpr size_t kLongestPiece = 16;
constexpr size_t kMostRepeats = 400;
constexpr size_t kByteValues = 256;

constexpr uint32_t kOddWords[] = {
    0, 1, 7, 8, 0xFFFF, 0x10000, 0x7FF00000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF8, 0xFFFFFFFF};

constexpr std::string_view kOddNumbers[] = {
    "0",          "-1",          "13",         "60",    "65536",  "0.000000001",         "1e-400",
    "2147483647", "-2147483648", "4294967296", "1e308", "-1e308", "9223372036854775808", "1e999"};

constexpr std::string_view kOddTexts[] = {
    "\0"sv, "\xFF", "\xC3",    "\xE2\x82\xAC", "\xED\xA0\x80", "\r\n", " ", "\t", "%", "%s%n",
    "\"",   "\\",   "\\u0000", "\\udc00",      "../",          "|",    "[", "]",  "<", "-"};

constexpr std::string_view kOddJson[] = {"null",     "true", R"("")", "[]",          "{}",
                                         "[[1],{}]", "-1",   "1e308", R"({"":null})"};

void CollectValues(JsonValue& value, std::vector<JsonValue*>& all) {
  all.push_back(&value);
  if (value.IsArray()) {
    for (JsonValue& element : value.GetArray()) CollectValues(element, all);
  } else if (value.IsObject()) {
    for (auto& member : value.GetObject()) CollectValues(member.value, all);
  }
}

// In place of the first digits from `at` on, or at the end.
void PutNumber(std::string& text, size_t at, std::string_view number) {
  const auto first = std::find_if(text.begin() + at, text.end(), IsDigit);
  text.replace(first, std::find_if_not(first, text.end(), IsDigit), number);
}

int NumberFromEnvironment(const wchar_t* name) {
  const std::wstring text = EnvironmentVariable(name);
  return text.empty() ? 1 : std::stoi(text);
}

std::atomic<int> caught_exceptions = 0;

// The add-in tells only the debugger of what it catches, and a text for the debugger travels as a
// structured exception.
LONG WINAPI CountCaughtExceptions(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  if (record.ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_C)) {
    const std::string_view text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    if (text.starts_with("Quorvanta caught an exception")) ++caught_exceptions;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

Mutator::Mutator(uint32_t seed, int round) : round_(round) {
  std::seed_seq sequence{seed, static_cast<uint32_t>(round)};
  engine_.seed(sequence);
}

std::string Mutator::Damage(std::string_view sample) {
  return given_.emplace_back(Damaged(std::string(sample)));
}

std::string Mutator::DamageJson(std::string_view sample) {
  // Most damage to the bytes gets no further than the parser.
  if (OneIn(4)) return Damage(sample);

  JsonDocument document;
  if (!ParseJson(sample, document)) throw std::invalid_argument("the sample is not JSON");
  for (size_t count = 1 + Below(kMostDamages); count > 0; --count) DamageOneValue(document);
  return given_.emplace_back(ToJsonText(document));
}

std::string Mutator::Damaged(std::string bytes) {
  for (size_t count = 1 + Below(kMostDamages); count > 0; --count) DamageOnce(bytes);
  return bytes;
}

void Mutator::DamageOnce(std::string& bytes) {
  const size_t at = Below(bytes.size() + 1);
  const std::string piece = bytes.substr(at, 1 + Below(kLongestPiece));
  const auto overwrite = [&](const std::string& with) { bytes.replace(at, with.size(), with); };
  const std::function<void()> ways[] = {
      [&] { overwrite({static_cast<char>(Below(kByteValues))}); },
      [&] { overwrite({static_cast<char>(bytes[at] ^ 1 << Below(CHAR_BIT))}); },
      [&] { overwrite(WireWord(OneOf(kOddWords))); },
      [&] { PutNumber(bytes, at, OneOf(kOddNumbers)); },
      [&] { bytes.insert(at, OneOf(kOddTexts)); },
      [&] { bytes.insert(Below(bytes.size() + 1), piece); },
      [&] { bytes.erase(at, OneIn(4) ? std::string::npos : piece.size()); },
      [&] {
        for (size_t count = Below(kMostRepeats); count > 0; --count) bytes.insert(at, piece);
      },
  };
  OneOf(ways)();
}

void Mutator::DamageOneValue(JsonDocument& document) {
  std::vector<JsonValue*> values;
  CollectValues(document, values);

  JsonValue& value = *OneOf(values);
  if (value.IsString() && !OneIn(3)) {
    value.SetString(Damaged(std::string(StringOf(value))), document.GetAllocator());
  } else if (JsonDocument odd; ParseJson(OneIn(2) ? OneOf(kOddJson) : OneOf(kOddNumbers), odd)) {
    value.CopyFrom(odd, document.GetAllocator());
  }
}

void RunMutationRounds(int usual_rounds, const std::function<void(Mutator&)>& run_round) {
  const int seed = NumberFromEnvironment(L"MUTATION_SEED");
  const int rounds = usual_rounds * NumberFromEnvironment(L"MUTATION_FACTOR");
  const UniqueResource<void*, RemoveVectoredExceptionHandler> watch(
      AddVectoredExceptionHandler(/*First=*/TRUE, CountCaughtExceptions));

  for (int round = 1; round <= rounds; ++round) {
    Mutator mutator(seed, round);
    EXPECT_NO_THROW(run_round(mutator));
    EXPECT_EQ(caught_exceptions, 0);
    ASSERT_FALSE(testing::Test::HasFailure()) << "In round " << round << " of seed " << seed << ": "
                                              << testing::PrintToString(mutator.Given());
  }
}

bool IsUtf8Json(std::string_view text) {
  JsonDocument document;
  return IsUtf8(text) && ParseJson(text, document);
}

}  // namespace quorvanta::test
