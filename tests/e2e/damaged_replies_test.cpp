// A data server whose replies are damaged at random.
#include "protocol/packet/packet_validity.h"
#include "protocol/packet/wire_format.h"
#include "tests/e2e/damaged_input_fixture.h"
#include "tests/e2e/pinboard_fixture.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

constexpr size_t kRows = 3;
constexpr std::string_view kKeys = "14  01 02  04 03000000";
constexpr std::string_view kColumns[] = {
    "22 03 'Oak'  20 04000000 'caf' e9  21",
    "10 000000000000f83f  11 48e8010000000000  fd",
    "12 000000008825e640  08 0102030405060708  02 0001",
};

constexpr std::string_view kAnswerPackets[] = {
    "'E' 6e 2a000000  'E' 6f 04000000",
    "'I' 6e 48e8010000000000  'E' 6f 04090000",
    "'s' 6e 04000000 '12.5'  'B' 6f 04",
    "'j' 0c 00 6e 28 05 000000008825e640  'E' 6f 00000000",
    "'y' 6e e807 03 05 07 08 09 fa00 000000000000  '#' 8a 6f 1250",
};

constexpr std::string_view kAnswerDocuments[] = {
    R"({"data":{"Result":12.5}})",
    R"({"data":{"Result":"caf\u00e9 \ud83d\uded2"}})",
};

// Damaged inside the values, inside a column or anywhere, with the lengths around the damage right.
std::string DamagedTable(Mutator& mutator) {
  enum { kInKeys, kInValues, kInColumn, kAnywhere, kPlaces };
  const size_t place = mutator.Below(kPlaces);
  const auto at = [&](size_t here, const std::string& bytes) {
    return place == here ? mutator.Damage(bytes) : bytes;
  };
  const std::string keys = WireColumn("pid", kRows, at(kInKeys, Wire(kKeys)));
  const std::string values = WireColumn("", kRows, at(kInValues, Wire(mutator.OneOf(kColumns))));
  return at(kAnywhere, WirePacket("DATS", at(kInColumn, keys) + values));
}

std::string DamagedAnswer(Mutator& mutator) {
  if (mutator.OneIn(3)) return mutator.DamageJson(mutator.OneOf(kAnswerDocuments));
  const std::string fields = Wire(mutator.OneOf(kAnswerPackets));
  return mutator.OneIn(3) ? mutator.Damage(WirePacket("PINR", fields))
                          : WirePacket("PINR", mutator.Damage(fields));
}

bool BeginsWithWellFormedPacket(std::string_view reply) {
  ByteReader reader(AsBytes(reply));
  return IsWellFormedPacket(TakePacket(reader).value_or(ByteSpan()));
}

using DamagedReplies = DamagedInputFixture;

TEST_F(DamagedReplies, ToSelectionsLeaveNoCallWaitingAndNoBrokenPacketPassesForATable) {
  Run(50, [&](Mutator& mutator) {
    const std::string table = DamagedTable(mutator);
    server.ClearScripts();
    server.Script("", {.body = table});
    server.Script("price", {.body = DamagedTable(mutator)});
    const std::string label = UseSelection("products", mutator);
    if (!BeginsWithWellFormedPacket(table)) {
      EXPECT_EQ(label, "All Products (Fetch failed) ");
    }
  });

  server.ClearScripts();
  ExpectAnswers({{Value(Load("products"), "price", "7", "id"), SamplePrice(7)}});
}

TEST_F(DamagedReplies, ToPinboardsAndTheirProductTablesLeaveNoCallWaiting) {
  Run(60, [&](Mutator& mutator) {
    const std::string answer = DamagedAnswer(mutator);
    server.ClearScripts();
    server.Script("", {.body = DamagedTable(mutator)});
    server.Script(kPinboardRoute, {.body = answer});

    // Each location has a table of its own, and no cache knows these parameters.
    const std::string round = std::to_string(mutator.Round());
    const std::vector<CellValue> answers = Excel().Calculate(
        std::vector{Pinboard({"sum", round}), Pinboard({"product.onhand", "2", round})});
    if (JsonDocument json; !BeginsWithWellFormedPacket(answer) && !ParseJson(answer, json)) {
      EXPECT_EQ(answers.front(), kNullError);
    }
  });

  server.ClearScripts();
  ExpectAnswers({{Pinboard({"sum", "2", "3"}), 5}});
}

}  // namespace
}  // namespace quorvanta::test
