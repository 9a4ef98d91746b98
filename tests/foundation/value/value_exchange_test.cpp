// Values through OLE variants and JSON.
#include <gtest/gtest.h>

#include "foundation/text/json.h"
#include "foundation/value/value_records.h"
#include "tests/foundation/value/sample_values.h"

// Needs the Windows headers in front of it.
#include <oleauto.h>

namespace quorvanta::test {
namespace {

TEST(ValueExchange, ComesBackFromAVariant) {
  // Each row pairs a value with the variant type it must go out as, and Money(-5) leaves as VT_CY
  // for -0.0005.
  const std::pair<ZarnLibValue, VARTYPE> cases[] = {
      {Null(), VT_NULL},    {Int32(-5), VT_I4},       {Int64(1LL << 40), VT_I8}, {Money(-5), VT_CY},
      {Double(1.5), VT_R8}, {Date(45000.5), VT_DATE}, {Text("odd"), VT_BSTR},
  };
  for (const auto& [value, type] : cases) {
    VARIANT variant = value.ToVariant(/*allow_int64=*/true);
    EXPECT_EQ(variant.vt, type);
    // Starting from text makes FromVariant replace the kind as well as the content.
    ZarnLibValue back = Text("before");
    back.FromVariant(variant);
    EXPECT_TRUE(back.EqualsSameKind(value)) << type;
    // The text row hands out a BSTR that the variant owns, so the variant has to be cleared here.
    EXPECT_EQ(VariantClear(&variant), S_OK);
  }
  // With 64-bit variants disallowed, a small Int64 goes out as VT_I4 instead.
  EXPECT_EQ(Int64(5).ToVariant(/*allow_int64=*/false).vt, VT_I4);
}

TEST(ValueExchange, ReadsANarrowVariantByItsOwnWidth) {
  const std::pair<VARTYPE, int64_t> cases[] = {
      {VT_I1, -2}, {VT_UI1, 0xFE}, {VT_I2, 0x1FE}, {VT_UI4, 0xAAAA01FE}, {VT_BOOL, 1}};
  for (const auto& [type, number] : cases) {
    VARIANT variant{};
    variant.vt = type;
    // The members of a variant share their storage. On little-endian Windows the lowest byte is
    // 0xFE, which is -2 when signed, and the lowest two bytes are 0x01FE. A read wider than the
    // type would pick up the 0xAAAA above them.
    variant.ulVal = 0xAAAA01FE;
    ZarnLibValue value;
    value.FromVariant(variant);
    EXPECT_EQ(value.AsInt64(), number) << type;
  }
}

TEST(ValueExchange, ReadsJson) {
  JsonDocument json;
  ASSERT_TRUE(ParseJson(R"({"a":1, "b":5000000000, "c":1.0, "d":"x", "e":[true, {}]})", json));
  // The number's spelling and size choose the kind: 1.0 stays a Double, and 5000000000 is too big
  // for an Int32. The array comes back as compact text, without the space it was written with.
  const std::pair<const char*, ZarnLibValue> cases[] = {
      {"a", Int32(1)},  {"b", Int64(5'000'000'000)}, {"c", Double(1)},
      {"d", Text("x")}, {"e", Text("[true,{}]")},    {"missing", Null()},
  };
  for (const auto& [name, expected] : cases) {
    const ZarnLibValue value = ZarnLibValue::InitFromJsonMember(json, name);
    EXPECT_EQ(value.Kind(), expected.Kind()) << name;
    EXPECT_TRUE(value.EqualsSameKind(expected)) << name;
  }
}

TEST(ValueExchange, WritesTheSameJsonBothWays) {
  const std::pair<ZarnLibValue, std::string> cases[] = {
      {Null(), "null"},
      {Int64(-5'000'000'000), "-5000000000"},
      {Money(125'000), "12.5"},
      {Text("caf\xE9"), "\"caf\xC3\xA9\""},
      {Date(45000.5), R"("2023-03-15T12:00:00.000")"},
      {SystemTime({2024, 3, 5, 7, 8, 9, 10}), R"("2024-03-05T07:08:09.010")"},
  };
  for (const auto& [value, json] : cases) {
    JsonAllocator allocator;
    EXPECT_EQ(ToJsonText(value.ToJsonValue(allocator)), json);

    JsonWriter writer;
    writer.StartObject();
    // A skipped null must leave neither its name nor a comma in the object.
    Null().WriteJson(writer, "skipped", ZarnLibValue::JsonNulls::Skip);
    value.WriteJson(writer, "v");
    writer.EndObject();
    EXPECT_EQ(writer.Text(), "{\"v\":" + json + "}");
  }
}

TEST(ValueExchange, HintsKeepTheirDefaultsForWhatIsMissing) {
  // A member of the wrong type counts as missing, so "dt" falls back to 0.
  EXPECT_EQ(ZarnLibValueHint_ToJson(ZarnLibValueHint_FromJson(R"({"uom":3,"dt":"x"})")),
            R"({"dt":0,"uom":3,"ds":-1})");
  EXPECT_EQ(ZarnLibValueHint_FromJson("[1,2,3]"), ZarnLibValueHint());
}

}  // namespace
}  // namespace quorvanta::test
