#include "protocol/packet/packet_text.h"

#include <gtest/gtest.h>

#include "foundation/system/file.h"
#include "foundation/system/stream.h"
#include "foundation/text/json.h"
#include "foundation/text/string_printf.h"
#include "foundation/text/utf8.h"
#include "protocol/client/zarn_lib_client.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

const struct {
  const char* fields;
  const char* xml;
  const char* json;
} kRenderings[] = {
    {"'E' 07 fbffffff 'A' 01", "<f7>-5</f7><f1></f1>", R"(,"f7":-5,"f1":null)"},
    {"'e' 01 0000000001000000", "<f1>4294967296</f1>", R"(,"f1":4294967296)"},
    {"'#' 8a 05 1234", "<f5>-12.340000</f5>", R"(,"f5":-12.340000)"},
    {"'.' 01 49e1c44c", "<f1>2024|3|2|14|5|9||</f1>", R"(,"f1":"2024|3|2|14|5|9|0|")"},
    {"'y' 01 e807 03020e0509 0100 'UTC' 000000", "<f1>2024|3|2|14|5|9||</f1>",
     R"(,"f1":"2024|3|2|14|5|9||")"},
    {"'I' 01 01000000 ffffffff", "<f1>1,-1</f1>", R"(,"f1":"1,-1")"},
    {"'C' 01 0100", "<f1>?\?\?\?\?\?</f1>", R"(,"f1":"??????")"},
    {"'t' 01 03 '<\"' e9", "<f1>&lt;\"\xC3\xA9</f1>", R"(,"f1":"<\"\u00E9")"},
    {"'j' 06 00 09 80 07 '&\"'", R"(<f9 p="128" l="7">&amp;"</f9>)", R"(,"f9":"&\"")"},
    {"'!' 05000000 0b000000 'B' 01 02", "<f5><f1>2</f1></f5>", R"(,"f5":"??????")"},
    {"'$B' 01 01 'B' 02 02 '-B' 03 03", "<f2>2</f2>", R"(,"f2":2,"f3":3)"},
    {"'B' 09 01 'B' 02 05 'B' 09 02", "<f9>1</f9><f2>5</f2><f9>2</f9>",
     ",\"f2\":5,\"f9\":[ \n1\n,2\n]"},
    {"'+STEP' 08000000", "<STEP></STEP>", R"(,"STEP":{})"},
    {"'+APPE' 0b000000 'B' 02 04", "<f4><f2>4</f2></f4>", R"(,"f4":{"f2":4})"},
    {"'+SCRB' 0b000000 'abc'", "<SCRB>YWJj</SCRB>", R"(,"SCRB":{})"},
    {"'$' c2 d3070000 01 '*' 0b000000 02 01 'n' 01 'B' 07 2a", "<f7>42</f7>", R"(,"n":42)"},
};

TEST(PacketText, RendersEachKindOfField) {
  for (const auto& each : kRenderings) {
    const std::string packet = WirePacket("DATS", Wire(each.fields));
    EXPECT_EQ(RenderXml(AsBytes(packet)), std::string("<DATS>") + each.xml + "</DATS>");
    EXPECT_EQ(RenderJson(AsBytes(packet)), std::string(R"({ "RootType":"DATS")") + each.json + "}");
  }
}

TEST(PacketText, JsonIsValidWhateverByteIsChanged) {
  std::string fields = Wire("'i' 01 000000000000ff7f 'j' 0c 00 02 28 02 000000000000f07f");
  for (const auto& each : kRenderings) fields += Wire(each.fields);
  const std::string good = WirePacket("DATS", fields);
  for (size_t at = 0; at < good.size(); ++at) {
    for (const char byte : {'\0', '"', '\\', 'j', '\xF0', '\xFF'}) {
      std::string packet = good;
      packet[at] = byte;
      const std::string json = RenderJson(AsBytes(packet));
      JsonDocument document;
      ASSERT_TRUE(IsUtf8(json) && ParseJson(json, document)) << json;
    }
  }
}

TEST(PacketText, StylesChooseTheNames) {
  const std::string packet =
      WirePacket("APPT", Wire("'*' 0b000000 02 01 'n' 01 'B' 02 05 'B' 03 06"));
  const std::string schema =
      WirePacket("DMEG", "+" + WirePacket("DMEF", Wire("'B' 0a 03 't' a2 03 'qty'")));
  const auto xml = [&](RenderStyle style) {
    return RenderXml(AsBytes(packet), style, AsBytes(schema));
  };
  EXPECT_EQ(xml(RenderStyle::ListNames), "<APPT><n>5</n><f3>6</f3></APPT>");
  EXPECT_EQ(xml(RenderStyle::SchemaNames), "<APPT><f2>5</f2><qty>6</qty></APPT>");
  EXPECT_EQ(xml(RenderStyle::Appendix),
            "<APPT><fappt_6_5_2>5</fappt_6_5_2><fappt_6_5_3>6</fappt_6_5_3></APPT>");
}

TEST(PacketText, AClientShowsItsRequest) {
  ZarnLibClient client;
  EXPECT_EQ(client.ToXml(), "");
  EXPECT_EQ(client.ToJson(), "null");

  const std::string packet = WirePacket("DATS", Wire("'B' 78 01 '+STEP' 0b000000 'B' 01 01"));
  client.AttachTxBuffer(AsBytes(packet), Attach::Reference);
  EXPECT_EQ(client.ToXml(), "<DATS>\n <f120>1</f120>\n <STEP>\n <f1>1</f1>\n </STEP>\n </DATS>");
  EXPECT_EQ(client.ToJson(/*raw=*/true), R"({ "RootType":"DATS","f120":1,"STEP":"QgEB"})");
}

TEST(PacketText, AHexDumpStopsAtTheLastByte) {
  const std::string bytes = Wire("'0123456789abcdef' 00 80 ff ff");
  ZarnLib_DumpHex(OpenStream("dump.txt", "wb").get(), AsBytes(bytes).first(18));
  const std::string start = PointerText(bytes.data());
  EXPECT_EQ(ReadFileContents(L"dump.txt"),
            "\nDump Addr=" + start + " Len=18\n" + start +
                " 33323130 37363534 62613938 66656463 0123456789abcdef\n" +
                PointerText(bytes.data() + 16) + " 00008000 ..\n");
}

}  // namespace
}  // namespace quorvanta::test
