#include "addin/pinboard/pinboard_request.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/async_handle.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {
namespace {

// The key tells apart queries whose texts run together; the hash is a sum that many share.
TEST(PinboardRequest, KeyAndHashOfAQuery) {
  StandInExcel excel;
  PinboardStats stats("stock");
  const auto key_and_hash = [&](const PinboardQuery& query) {
    const auto call = excel.Expect();
    const PinboardRequest request{query, stats, AsyncCall(AsyncHandleOper(call->Handle()))};
    return std::pair(std::string(PinboardRequest_Key(request)), PinboardRequest_Hash(request));
  };

  const auto [split_first, first_hash] = key_and_hash({"stock", {"a|b", "c"}});
  const auto [split_later, later_hash] = key_and_hash({"stock", {"a", "b|c"}});
  EXPECT_EQ(split_first, "stock|a\\|b|c||||||");
  EXPECT_EQ(split_later, "stock|a|b\\|c||||||");
  EXPECT_EQ(first_hash, later_hash);
  EXPECT_EQ(key_and_hash({"s", {"\\"}, "2", "3"}).first, "s|\\\\||||||2|3");

  // ("s": its length 1 and its byte 115) << 16, plus the bytes of the rest, each signed.
  EXPECT_EQ(key_and_hash({"s", {"1", "\xAD"}, "2"}).second,
            (116u << 16) + '1' + static_cast<uint32_t>(-83) + '2');
  EXPECT_EQ(key_and_hash({"", {"\x01", "\xFF"}}).second, 1u);  // Never 0.
}

}  // namespace
}  // namespace quorvanta::test
