#include "addin/excel/async_call.h"

#include <gmock/gmock.h>

#include <deque>

#include "addin/excel/results.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/text/json.h"
#include "tests/support/async_handle.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string Statistics() {
  JsonWriter json;
  json.StartObject();
  HandleTrack_WriteJson(json);
  json.EndObject();
  return json.Text();
}

// A handle is tied to one owner at a time, and a look that finds it elsewhere is counted.
TEST(HandleTrack, KnowsTheOneOwnerOfAHandle) {
  const AsyncHandle handle(AsyncHandleOper(41));
  int request = 0;
  HandleTrack_Begin(handle);
  EXPECT_TRUE(HandleTrack_Is(handle, nullptr));
  ASSERT_TRUE(HandleTrack_Claim(handle, &request));
  EXPECT_FALSE(HandleTrack_Is(handle, nullptr));
  EXPECT_TRUE(HandleTrack_Is(handle, &request));

  // Taking the handle to answer removes its entry, so the next two calls find nothing and make up
  // the 2 below. The 1 comes from asking for nullptr after the claim, when the entry held another
  // owner.
  EXPECT_TRUE(HandleTrack_TakeToAnswer(handle, &request));
  EXPECT_FALSE(HandleTrack_Is(handle, &request));
  EXPECT_FALSE(HandleTrack_TakeToAnswer(handle, &request));
  EXPECT_THAT(Statistics(), HasSubstr("\"handletrackingequalnotfound\":2"));
  EXPECT_THAT(Statistics(), HasSubstr("\"handletrackingequalno\":1"));
}

TEST(AsyncCall, AnswersOnceEvenWhenAnExceptionPasses) {
  StandInExcel excel;
  const auto failing = excel.Expect();
  RunGuarded([&] {
    // Unwinding destroys the call before RunGuarded stops the exception, and its destructor sends
    // the null error. Without that the cell would wait for an answer for ever.
    const AsyncCall call(AsyncHandleOper(failing->Handle()));
    throw std::bad_alloc();
  });
  EXPECT_EQ(failing->Answer(), kNullError);

  const auto handed_on = excel.Expect();
  {
    AsyncCall call(AsyncHandleOper(handed_on->Handle()));
    // The moved-from call is still destroyed at the end of the block and must stay silent then.
    // The claim follows the move because the owner it names is the address of the object that will
    // answer.
    AsyncCall request(std::move(call));
    request.Claim(&request);
    EXPECT_TRUE(request.Answer(TextResult("first")));
    EXPECT_FALSE(request.Answer(TextResult("second")));
  }
  EXPECT_EQ(handed_on->Answer(), L"first");
  EXPECT_THAT(Statistics(), HasSubstr(R"({"requesthandlecount":0,"handletrackingoverwrite":0,)"));
}

// Only a claimed call is in the map, so a call answered in its function takes none of its locks.
TEST(AsyncCall, EntersTheHandleMapWhenClaimed) {
  StandInExcel excel;
  const auto answered = excel.Expect();
  const AsyncHandle handle(AsyncHandleOper(answered->Handle()));
  int request = 0;
  {
    AsyncCall call(handle.Oper());
    EXPECT_EQ(HandleTrack_Owner(handle), std::nullopt);
    call.Claim(&request);
    EXPECT_EQ(HandleTrack_Owner(handle), &request);
    EXPECT_TRUE(call.Answer(NumberResult(3)));
  }
  EXPECT_EQ(answered->Answer(), 3);
  EXPECT_EQ(HandleTrack_Owner(handle), std::nullopt);
}

TEST(AsyncCall, AReusedHandleBelongsToTheNewerCall) {
  StandInExcel excel;
  const auto pending = excel.Expect();
  AsyncCall older(AsyncHandleOper(pending->Handle()));
  older.Claim(&older);
  // Making the newer call takes the handle from the older one even without a claim. The older call
  // then finds an owner that is not itself, so its answer is refused and Excel receives 2, not 1.
  AsyncCall newer(AsyncHandleOper(pending->Handle()));

  EXPECT_FALSE(older.Answer(NumberResult(1)));
  EXPECT_TRUE(newer.Answer(NumberResult(2)));
  EXPECT_EQ(pending->Answer(), 2);
  EXPECT_EQ(Statistics(), R"({"requesthandlecount":0,"handletrackingoverwrite":1,)"
                          R"("handletrackingequalnotfound":0,"handletrackingequalno":1,)"
                          R"("handletrackingexchangenotfound":0,"handletrackingexchangeno":0,)"
                          R"("handletrackingremovenotfound":0,"handletrackingremoveno":0})");
}

TEST(AsyncCall, RequestsOfAFinishedCalculationAreDroppedUnanswered) {
  StandInExcel excel;  // It objects to any answer, since it made none of these calls.
  std::deque<AsyncCall> requests;
  // Handles enter from 150 down to 1, yet the JSON starts with 1, so its order is not that of
  // arrival. It ends with hexadecimal 64, which is 100, while the count still says 150: the list
  // is capped.
  for (uint64_t handle = 150; handle > 0; --handle) {
    requests.emplace_back(AsyncHandleOper(handle)).Claim(reinterpret_cast<HandleOwner>(0xAB));
  }
  EXPECT_THAT(Statistics(), HasSubstr(R"("requesthandlecount":150,"requesthandles":)"
                                      R"([{"h":"0000000000000001","v":"00000000000000AB"},)"));
  EXPECT_THAT(Statistics(), HasSubstr(R"({"h":"0000000000000064","v":"00000000000000AB"}])"));

  AdvanceCalculationGeneration();
  EXPECT_FALSE(requests.front().Answer(NumberResult(1)));
  requests.clear();
  EXPECT_THAT(Statistics(), Not(HasSubstr("requesthandles")));
}

}  // namespace
}  // namespace quorvanta::test
