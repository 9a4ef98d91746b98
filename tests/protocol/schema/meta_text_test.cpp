#include "protocol/schema/meta_text.h"

#include <gtest/gtest.h>

#include "foundation/system/file.h"
#include "foundation/text/json.h"
#include "protocol/packet/packet_text.h"
#include "protocol/schema/meta_words.h"

namespace quorvanta::test {
namespace {

struct Loaded {
  explicit Loaded(const std::string& text, std::string_view wanted = {}) {
    EXPECT_TRUE(ReplaceFileContents(L"qzxmeta.txt", text));
    JsonWriter writer;
    writer.StartArray();
    count = ZarnLibMeta_Load({}, result, wanted, &writer);
    writer.EndArray();
    issues = writer.Text();
  }

  ZarnLibClient result;
  int count;
  std::string issues;
};

TEST(MetaWords, GiveTheirBitsAndCollectTheRest) {
  const struct {
    ParsedWords (*parse)(std::string_view);
    const char* text;
    uint32_t value;
    std::vector<std::string> unknown;
  } cases[] = {
      {ZarnLibMeta_ParseFlags, "Always, hos\tbackpop", 0x40001001, {}},
      {ZarnLibMeta_ParseFlags, "always,no,meshdb", 0x14000000, {}},
      {ZarnLibMeta_ParseFlags, "ss odd IF(x) lane odder", 0x400, {"odd"}},
      {ZarnLibMeta_ParsePk, "yes only", 3, {}},
      {ZarnLibMeta_ParsePk, "single,maybe", 3, {"maybe"}},
      {ZarnLibMeta_ParseDataType, "Number64", 8, {}},
      {ZarnLibMeta_ParseDataType, "513x", 513, {"513x"}},
      {ZarnLibMeta_ParseDataType, "", 0, {"--empty--"}},
      {ZarnLibMeta_ParseResidence, "hos, alldownload,far away", 25, {"far away"}},
      {ZarnLibMeta_ParseResidence, "6,hos", 6, {}},
      {ZarnLibMeta_ParseUpdateFlags, "rve,changelog", 0x201, {}},
  };
  for (const auto& each : cases) {
    const ParsedWords parsed = each.parse(each.text);
    EXPECT_EQ(parsed.value, each.value) << each.text;
    EXPECT_EQ(parsed.unknown, each.unknown) << each.text;
  }
}

TEST(MetaWords, AccessHasAByteForEachArea) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"ss(RIED) hos(R)", 0x010F00},
      {"ALL(rxi)", 0x020202},
      {"hos(S)", 0},
      {"lane(TV)odd(R) (R) ss", 0x60},
      {"lane(V) writelog ss(S", 0x0F1F02},
      {"-1", 0xFFEFFFFF},
  };
  for (const auto& [text, access] : cases) EXPECT_EQ(ZarnLibMeta_ParseAccess(text), access) << text;
}

TEST(MetaText, LinesBecomeTheFieldsOfRecords) {
  const std::pair<std::string, std::string> cases[] = {
      {"11=too early\n dmeg \r\n;11=a comment\n0=x\nodd=x\n11\n11=a=b", "<f11>a=b</f11>"},
      {"DMEG\n11=gone\nDMEG\nStorage  sales\nstorage=x", "<f10>sales</f10>"},
      {"storage sales\nDMEG\n10=Sales", "<f10>Sales</f10>"},
      {"DMEG\ntype=LOG\nreside=pos",
       "<f23>4</f23><f27>33554433</f27><f34>256</f34><f22>1</f22><f3002>1</f3002>"},
      {"DMEG\ntype=posref",
       "<f23>29</f23><f27>33554433</f27><f22>6</f22><f28>983297</f28><f3002>2</f3002>"},
      {"DMEG\ntype=postxn\nautocreate=07",
       "<f27>07</f27><f23>5</f23><f28>986895</f28><f3002>3</f3002>"},
      {"DMEG\ndbtype=sup2\ndbtype=7\ntablendx=301\ndesription=d\nautocreatesetting=s",
       "<f29>11</f29><f29>7</f29><f25>301</f25><f11>d</f11><f33>s</f33>"},
      {"DMEG\n23=05\n28=lane(R)\ndistributed-access=ss(R)\nupdateflags=app\nautocreate=ss",
       "<f23>5</f23><f28>1</f28><f28>256</f28><f34>16</f34><f27>1024</f27>"},
      {"DMEG\nDMEF\nDMEF\nDataType=money\ndatalen=0\ndatalength=8\npk=yes\n23=05\ntype=log",
       "<DMEF><f12>2308</f12><f13>8</f13><f21>1</f21><f23>05</f23></DMEF>"},
      {"DMEF\nautocreate=lane\nautocreate=01\njsonoutput=bool\njsonoutput=02",
       "<DMEF><f24>256</f24><f24>01</f24><f26>512</f26><f26>02</f26></DMEF>"},
      {"DMEK\n1=a\npk=yes\nDMEK\n12=dups\n12=02\n12=often",
       "<DMEK><f1>a</f1><f12>1</f12></DMEK><DMEK><f12>0</f12><f12>2</f12><f12>often</f12></DMEK>"},
      {"DMEG\n;" + std::string(8191, ' ') + "11=still the comment", ""},
  };
  for (const auto& [lines, fields] : cases) {
    const Loaded loaded(lines + "\n#End#");
    EXPECT_EQ(RenderXml(loaded.result.GetTxBuffer()), "<ARAY><DMEG>" + fields + "</DMEG></ARAY>");
    EXPECT_EQ(loaded.issues, "[]") << lines;
  }
}

TEST(MetaText, ReportsIssuesWhereTheyAre) {
  const std::pair<std::string, std::string> cases[] = {
      {"DMEG\n\ntype=odd", R"({"e":10,"l":3,"fg":999999,"t":"type=odd","v":"odd"})"},
      {"DMEG\ndbtype=-1", R"({"e":10,"l":2,"fg":29,"t":"dbtype=-1","v":"-1"})"},
      {"DMEF\n10=4\nautocreate=a ss b",
       R"({"e":10,"l":3,"ff":24,"t":"autocreate=a ss b","v":"a,b","f":4})"},
      {"DMEF\n10=4\nDMEF\ndatatype=", R"({"e":11,"l":4,"fg":12,"t":"datatype=","v":"--empty--"})"},
      {"storage s\nDMEF\n10=4\n163=n", R"({"e":13,"l":5,"ff":12,"t":"#End#","v":"n","f":4})"},
      {"storage s\nDMEF\n163=n\nautocreate=no", ""},
      {"storage s\nDMEG\nautocreate=67108864\nDMEF\n163=n", ""},
      {"#Begin#\nstorage s\n#End#\n#Begin#\nstorage S", R"({"e":14,"l":6,"t":"#End#","v":"S"})"},
  };
  for (const auto& [lines, issue] : cases) {
    EXPECT_EQ(Loaded(lines + "\n#End#").issues, '[' + issue + ']');
  }
}

TEST(MetaText, FindsATableAndItsFieldsByName) {
  ZarnLibClient nothing;
  EXPECT_EQ(ZarnLibMeta_Load(L"missing.txt", nothing), 0);
  EXPECT_EQ(RenderXml(nothing.GetTxBuffer()), "<ARAY></ARAY>");

  const std::string text =
      "#Begin#\nstorage first\nDMEF\n10=9\n163=a\n#End#\n#Begin#\nstorage second\n"
      "DMEF\n10=1\n161=x\n161=a\n161=b\n161=c\n161=d\n163=y\n163=e\n"
      "DMEF\n10=2\n166=z\n166=a\n166=b\n166=c\nDMEF\n10=3\n162=b\nDMEF\n10=4\n162=a\n"
      "DMEF\n10=5\n163=a\n#End#\n";
  EXPECT_EQ(Loaded(text).count, 4);
  EXPECT_EQ(Loaded(text, "third").count, 0);

  const Loaded second(text, "SECOND");
  EXPECT_EQ(second.count, 1);
  const std::pair<const char*, int> numbers[] = {{"A", 5}, {"b", 3}, {"c", 2}, {"d", 1}, {"e", 0}};
  for (const auto& [name, number] : numbers) {
    ZarnLibClient record;
    EXPECT_EQ(ZarnLibMeta_FromPacket(second.result, name, record), number != 0) << name;
    EXPECT_EQ(record.GetFieldInt(10), number) << name;
  }
}

}  // namespace
}  // namespace quorvanta::test
