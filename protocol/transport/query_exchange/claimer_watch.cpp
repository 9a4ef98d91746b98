#include "protocol/transport/query_exchange/claimer_watch.h"

#include "foundation/system/process.h"
#include "foundation/system/random.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/ring.h"

namespace quorvanta {
namespace {

constexpr int kPassesToFirstCheck = 3;
constexpr int kPassesBetweenChecks = 11;

}  // namespace

void ClaimerWatch::Look() {
  if (claimer_ == 0) {
    LookForClaimer();
  } else if (--passes_until_check_ == 0) {
    CheckOnClaimer();
  }
}

void ClaimerWatch::PauseForLostRequest() const {
  const auto spread = static_cast<int32_t>(limits_.lost_request_spread.count());
  SleepFor(limits_.lost_request_pause + Milliseconds(RSRandomInRange(0, 0, spread - 1)));
}

void ClaimerWatch::LookForClaimer() {
  ZarnLibClient description;
  if (!QueryExchangeRing_DescribeAt(requests_, position_, description)) {
    ++misses_;
    return;
  }
  misses_ = 0;
  claimer_ = description.GetFieldInt(DescriptionField(RecordWord::ClaimerProcess));
  passes_until_check_ = kPassesToFirstCheck;
}

void ClaimerWatch::CheckOnClaimer() {
  passes_until_check_ = kPassesBetweenChecks;
  if (IsProcessAlive(claimer_) != Liveness::Gone) return;
  QueryExchangeRing_Requeue(requests_, position_);
  claimer_ = 0;
}

}  // namespace quorvanta
