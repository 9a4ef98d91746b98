#include "protocol/packet/field_walker.h"

#include <gtest/gtest.h>

#include "protocol/packet/packet_text.h"
#include "protocol/packet/packet_validity.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

const struct {
  const char* field;
  FieldId id;
  char type;
  const char* data;
} kEveryForm[] = {
    {"'A' 01", 1, 'A', ""},
    {"'D' ff 010203", 255, 'D', "010203"},
    {"c5 2c010000 05000000", 300, 'E', "05000000"},
    {"'s' 02 02000000 'hi'", 2, 's', "'hi'"},
    {"'t' 02 02 'hi'", 2, 's', "'hi'"},
    {"f4 00010000 02 'hi'", 256, 's', "'hi'"},
    {"f2 00010000 01000000 00", 256, 'r', "00"},
    {"'e' 03 0102030405060708", 3, 'e', "0102030405060708"},
    {"e9 00000100 0102030405060708", 65536, 'i', "0102030405060708"},
    {"ae 04000000 01020304", 4, '.', "01020304"},
    {"'y' 05 e807 03020e0509 0000 'UTC' 000000", 5, 'y', "e807 03020e0509 0000 'UTC' 000000"},
    {"'0' 06 01020304", 6, '0', "01020304"},
    {"'1' 06 '12345678'", 6, '1', "'12345678'"},
    {"'2' 06 '0123456789abcdef'", 6, '2', "'0123456789abcdef'"},
    {"'j' 09 01 2c01 04 01 07000000", 300, 'j', "01 2c01 04 01 07000000"},
    {"ea 05000000 00 09 80 07 'x'", 9, 'j', "00 09 80 07 'x'"},
    {"'#' 0a 05 1234", 5, '#', "0a 05 1234"},
    {"'#' 61 00 2c010000 12", 300, '#', "61 00 2c010000 12"},
    {"'!' 05000000 0b000000 'B' 01 02", 5, '!', "'B' 01 02"},
    {"'+DATC' 08000000", kEmbeddedPacketId, '+', "'DATC' 08000000"},
    {"'*' 10000000 02 03 'abc' 01 'E' 07 2a000000", 7, 'E', "2a000000"},
    {"'*' 11000000 01 'B' 01 01 82 00000000 01 'B' 02 09", 2, 'B', "09"},
    {"'$$E' 09 05000000", kWrappedFieldId, 'E', "05000000"},
};

bool IsValid(const std::string& fields) {
  return IsWellFormedPacket(AsBytes(WirePacket("TEST", fields)));
}

TEST(FieldWalker, ReadsEveryFormAndNoneThatIsCutShort) {
  for (const auto& form : kEveryForm) {
    SCOPED_TRACE(form.field);
    const std::string bytes = Wire(form.field);
    const std::string followed = bytes + "rest";
    ByteReader reader(AsBytes(followed));
    const std::optional<ZarnField> field = ZarnLibDecoder_NextField(reader);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->id, form.id);
    EXPECT_EQ(static_cast<char>(field->type), form.type);
    EXPECT_EQ(AsText(field->data), Wire(form.data));
    EXPECT_EQ(AsText(reader.Rest()), "rest");
    EXPECT_TRUE(IsValid(bytes));

    for (size_t size = 1; size < bytes.size(); ++size) {
      EXPECT_FALSE(IsValid(bytes.substr(0, size))) << size;
    }
  }
}

TEST(FieldWalker, DamageEndsTheWalkAndFailsTheCheck) {
  for (const char* damage :
       {"7f", "a1 01000000 08000000", "b0 01000000 00000000", "'s' 01 ffffffff",
        "'!' 01000000 07000000", "'!' 01000000 ffffffff", "'+DATC' 00000000", "'+DATC' 07000000",
        "'+DATC' ffffffff", "'*' 00000000", "'*' 06000000 02 09", "'*' 06000000 01 'E'",
        "'j' 01 03"}) {
    const std::string fields = Wire("'B' 01 01") + Wire(damage) + Wire("'B' 02 02");
    EXPECT_TRUE(FindField(AsBytes(fields), 1)) << damage;
    EXPECT_FALSE(FindField(AsBytes(fields), 2)) << damage;
    EXPECT_FALSE(IsValid(fields)) << damage;
  }
}

TEST(FieldWalker, WalksOnBehindWhatOnlyFailsTheCheck) {
  for (const char* flaw :
       {"'-'", "'*' 07000000 02 01 'a'", "'+DATC' 09000000 7f", "'!' 01000000 0a000000 'E' 01"}) {
    const std::string fields = Wire(flaw) + Wire("'B' 02 02");
    EXPECT_TRUE(FindField(AsBytes(fields), 2)) << flaw;
    EXPECT_FALSE(IsValid(fields)) << flaw;
  }
}

TEST(PacketValidity, NeedsTheLengthWordToMatch) {
  EXPECT_TRUE(IsWellFormedPacket(AsBytes(Wire("'PING' 08000000"))));
  for (const char* packet : {"", "'QERR'", "'PING' 09000000", "'PING' 08000000 'A' 01"}) {
    EXPECT_FALSE(IsWellFormedPacket(AsBytes(Wire(packet)))) << packet;
  }
}

// Each level is `head`, a length word that counts `counted` bytes of the level, and `tail`.
std::string Nested(int levels, const std::string& head, size_t counted, const std::string& tail) {
  const std::string core = Wire("'B' 01 01");
  const size_t level_size = head.size() + 4 + tail.size();
  std::string bytes;
  for (int inner = levels - 1; inner >= 0; --inner) {
    bytes += head + WireWord(counted + inner * level_size + core.size()) + tail;
  }
  return bytes + core;
}

TEST(PacketValidity, NoNestingOverflowsTheStack) {
  for (const int levels : {kMaxPacketNesting, 200'000}) {
    for (const std::string& fields :
         {Nested(levels, "+DATC", 8, ""), Nested(levels, Wire("'!' 01000000"), 8, ""),
          Nested(levels, "*", 5, Wire("01"))}) {
      EXPECT_EQ(IsValid(fields), levels <= kMaxPacketNesting) << fields[0];
      const std::string packet = WirePacket("TEST", fields);
      EXPECT_TRUE(RenderXml(AsBytes(packet)).ends_with("</TEST>"));
      EXPECT_TRUE(RenderJson(AsBytes(packet)).ends_with("}"));
    }
  }
  EXPECT_TRUE(IsValid(std::string(1'000'000, '$') + Wire("'B' 01 01")));
}

}  // namespace
}  // namespace quorvanta::test
