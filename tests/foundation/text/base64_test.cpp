#include "foundation/text/base64.h"

#include <gtest/gtest.h>

namespace quorvanta {
namespace {

TEST(Base64, DecodesTheVectorsOfRfc4648WithAndWithoutPadding) {
  size_t length = 0;
  for (const std::string_view text :
       {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"}) {
    const std::string plain("foobar", length++);
    EXPECT_EQ(Base64::DecodeText(Base64::Alphabet::Standard, text), plain);
    EXPECT_EQ(Base64::DecodeText(Base64::Alphabet::UrlSafe, text.substr(0, text.find('='))), plain);
  }
}

TEST(Base64, KeepsHighBytesInEitherAlphabet) {
  EXPECT_EQ(Base64::DecodeText(Base64::Alphabet::Standard, "+/+///8"), "\xFB\xFF\xBF\xFF\xFF");
  EXPECT_EQ(Base64::DecodeText(Base64::Alphabet::UrlSafe, "-_-___8"), "\xFB\xFF\xBF\xFF\xFF");
}

}  // namespace
}  // namespace quorvanta
