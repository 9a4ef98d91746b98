// What stands on the walker and needs Windows, so that the fuzzers do not reach it.
#include <gtest/gtest.h>

#include "protocol/packet/field_values.h"
#include "protocol/packet/packet_text.h"
#include "tests/support/mutator.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

constexpr std::string_view kFields[] = {
    "'E' 02 07000000  'E' 78 01000000  'B' 03 ff  'A' 04",
    "'e' 01 0102030405060708  'I' 02 48e8010000000000  'i' 03 000000000000f83f",
    "'s' 01 07000000 'caf' c3a9 '<' 22  't' 01 02 '12'  'r' 02 01000000 00",
    "'.' 01 0972ca4c  'y' 02 e807 03 05 07 08 09 fa00 000000000000",
    "'#' 8a 01 1250  'Q' 02 000102030405060708090a0b0c0d0e0f",
    "'j' 08 00 01 04 01 2a000000  'j' 06 00 02 80 07 'ab'",
    "'j' 0c 00 01 28 05 000000008825e640  'j' 0d 04 02 08 0401 48e8010000000000",
    "'j' 14 00 01 7e 05 e807 0300 0200 0500 0700 0800 0900 fa00  'j' 06 00 02 7f 00 ff01",
    "'$' c5 d3070000 01000000  '*' 0e000000 02 01 'n' 01 'E' 05 01000000",
    "'!' 06000000 0c000000 'B' 01 09 '-'"};

constexpr std::string_view kVerbs[] = {"DATC", "APPE", "APPT", "DMEF", "SCR1"};

constexpr RenderStyle kStyles[] = {RenderStyle::Plain, RenderStyle::Raw, RenderStyle::Appendix,
                                   RenderStyle::ListNames, RenderStyle::SchemaNames};

// Damage ends a walk, so each group of fields gets a packet of its own that is right in length.
std::string DamagedPacket(Mutator& mutator) {
  std::string fields = Wire(mutator.OneOf(kFields));
  for (int count = 0; count < 3; ++count) {
    const std::string_view verb = mutator.OneOf(kVerbs);
    fields += "+" + WirePacket(verb, mutator.Damage(Wire(mutator.OneOf(kFields))));
  }
  const std::string packet = WirePacket("DATS", fields);
  return mutator.OneIn(2) ? mutator.Damage(packet) : packet;
}

void ConvertAll(ByteSpan packet) {
  for (const ZarnField& field : FieldRange(FieldsOf(packet))) {
    std::ignore = ZarnLibField_GetDouble(field);
    for (const auto& value : {ZarnLibField_GetValue(field), ZarnLibDecoder_FieldValue(field)}) {
      EXPECT_PRED1(IsUtf8Json, value.JsonEncode().ToStdString());
      std::ignore = std::tuple(value.AsLong(), value.AsDouble(), value.Hash());
    }
    if (IsEmbeddedPacket(field)) ConvertAll(field.data);
  }
}

TEST(DamagedPackets, AreConvertedAndRenderedAndTheirJsonIsValid) {
  RunMutationRounds(4'000, [](Mutator& mutator) {
    const std::string bytes = DamagedPacket(mutator);
    const ByteSpan packet = AsBytes(bytes);
    const RenderStyle style = mutator.OneOf(kStyles);
    ConvertAll(packet);
    std::ignore = RenderXml(packet, style, /*schema=*/packet);
    EXPECT_PRED1(IsUtf8Json, RenderJson(packet, style, /*root=*/mutator.OneIn(2)));
  });
}

}  // namespace
}  // namespace quorvanta::test
