#include "foundation/text/md5.h"

#include <gtest/gtest.h>

#include "foundation/text/rstring.h"

namespace quorvanta {
namespace {

TEST(MD5, GivesTheDigestsOfRfc1321HoweverTheInputIsCut) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  MD5Context context;
  for (const auto& [message, digest] : cases) {
    for (const size_t piece : {1, 63, 64, 65, 100}) {
      MD5_Init(context);
      for (size_t at = 0; at < message.size(); at += piece) {
        MD5_Update(context, message.substr(at, piece));
      }
      MD5_Final(context);
      EXPECT_EQ(MD5_HexDigest(context), digest) << message << " in pieces of " << piece;
    }
    EXPECT_EQ(RString(message).GetMD5(), context.digest);
  }
}

TEST(MD5, HasNoDigestBeforeTheEndAndTakesNothingAfterIt) {
  MD5Context context;
  MD5_Update(context, "abc");
  EXPECT_EQ(MD5_HexDigest(context), "");
  MD5_Final(context);
  MD5_Update(context, "more");
  MD5_Final(context);
  EXPECT_EQ(context.digest, MD5Of("abc"));
}

}  // namespace
}  // namespace quorvanta
