/*
 * Checks which offer a version record gives for a release type, and that odd or overlong text
 * still yields a definite one.
 */
#include "addin/update/version_record.h"

#include <gtest/gtest.h>

namespace quorvanta {
namespace {

TEST(VersionRecord, GivesTheOfferOfTheChosenChannel) {
  using enum ReleaseType;
  const std::string every = "all:d=1|dev:d=2|alpha:d=3|beta:d=4;r=8.5|lt1:d=5|lt2:d=6|:d=7";
  // Later sections of the same channel override earlier values one by one, as in {3, 2}. In the
  // long rows the 90th section and the 500th part still count and the next ones do not.
  const struct {
    std::string text;
    ReleaseType release_type;
    UpdateOffer offer;
  } cases[] = {
      {every, All, {1, 0}},
      {every, Dev, {2, 0}},
      {every, Alpha, {3, 0}},
      {every, Beta, {4, 8.5}},
      {every, LongTerm1, {5, 0}},
      {every, LongTerm2, {6, 0}},
      {every, ReleaseType{2}, {}},
      {"ALL:D=240900;R=7", All, {240900, 7}},
      {"all:d=1;r=2|allsorts:d=9|all:d=3;note=a:d=4", All, {3, 2}},
      {"||all|all:;;=;d=5;r=nan|", All, {5, 0}},
      {"", All, {}},
      {std::string(89, '|') + "all:d=1|all:d=2", All, {1, 0}},
      {"all:" + std::string(499, ';') + "d=1;d=2", All, {1, 0}},
  };
  for (const auto& [text, release_type, offer] : cases) {
    EXPECT_EQ(ParseVersionRecord(text, release_type), offer) << text;
  }
}

}  // namespace
}  // namespace quorvanta
