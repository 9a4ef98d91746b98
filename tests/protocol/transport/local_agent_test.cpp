#include <gmock/gmock.h>
#include <sqlite3.h>

#include <bit>
#include <thread>

#include "foundation/sync/rs_lock_system2.h"
#include "foundation/system/file.h"
#include "foundation/system/unique_handle.h"
#include "foundation/text/ascii.h"
#include "protocol/sqlite/cursor.h"
#include "protocol/sqlite/simple_sql.h"
#include "protocol/transport/local_agent/agent_queue.h"
#include "protocol/transport/local_agent/road.h"
#include "tests/support/pulses.h"
#include "tests/support/waiting.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

using namespace std::chrono_literals;
using State = LocalAgentSlot::State;
using Queue = ZarnLocalAgentQueue;

constexpr char kTables[] = R"(
  pragma synchronous = off;
  create table if not exists zlcRequest (reqid integer primary key, envid, bucket, state, reqrve,
      priority, reqagentid, lockagent, locktid, txntype, parentreqid, dbtype);
  create table if not exists zlcRequestPayload (reqid integer primary key, userdata, extradata, rve);
  create table if not exists zlcreplypayload (reqid integer primary key, replydata, extendeddata, rve);
  create table if not exists zlcbypass (id integer primary key, retcode, skip, txntype, bucket,
      flowpoint);)";

struct Database : SqliteServices_DbConnection {
  Database() {
    sqlite3_open("queue.db", &handle);
    sqlite3_busy_timeout(handle, static_cast<int>(kPatience.count()));
    Run(kTables);
  }
  ~Database() { sqlite3_close(handle); }

  void Run(const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }

  std::string Read(std::string_view sql) const {
    SqliteServices::Cursor row(*this, sql);
    return row.IsEof() ? "" : std::string(row.GetString(0));
  }
};

std::string BucketRequest(const std::string& bucket, size_t length = 100) {
  std::string fields = Wire("'s' 03") + WireWord(bucket.size()) + bucket;
  const size_t filler = length - fields.size() - 14;
  return WirePacket("BUCK", fields + Wire("'s' 04") + WireWord(filler) + std::string(filler, 'x'));
}

class LocalAgentQueue : public testing::Test {
 protected:
  LocalAgentQueue() {
    area_->flags = LocalAgentArea::kAgentPresent;
    Queue::Publish(&queue_);
  }
  ~LocalAgentQueue() override { Queue::Publish(nullptr); }

  // The agent. It answers each request with the request itself.
  void AnswerSlots() {
    while (const uint64_t ready = area_->ready_mask) {
      const int index = std::countr_zero(ready);
      LocalAgentSlot& slot = area_->slots[index];
      const RSLockSystem2 lock(&slot.lock_word, RSLockSystem2::Take::Now);
      area_->ready_mask &= ~(uint64_t{1} << index);
      slot.reply_length = static_cast<int32_t>(slot.request_length);
      slot.state = State::Answered;
      SetEvent(reply_event_.Get());
    }
  }

  void AnswerRows() {
    agents_database_.Run(R"(begin immediate;
        insert into zlcreplypayload select reqid, userdata, x'4d4f524508000000', rve
            from zlcrequestpayload join zlcrequest using (reqid) where state = 0;
        update zlcrequest set state = 16 where state = 0; commit)");
  }

  std::jthread StartAgent() {
    return std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        WaitForSingleObject(wake_event_.Get(), 10);
        AnswerSlots();
        if (area_->database_count > 0) AnswerRows();
      }
    });
  }

  // `poll` is the request's cancel callback, in which a test may play the agent.
  AgentOutcome Submit(std::function<bool()> poll) {
    request_ = {.packet = AsBytes(packet_), .cancelled = std::move(poll)};
    return queue_.Submit(*queue_.GetAgent(), request_);
  }

  static ZarnLibClient Transact(const std::string& packet, int expected = 1) {
    ZarnLibClient client;
    client.Route().endpoint_id = 9;
    client.Route().application_name = "till";
    client.AttachTxBuffer(AsBytes(packet), Attach::Copy);
    EXPECT_EQ(client.Transact(), expected);
    return client;
  }

  const std::unique_ptr<LocalAgentArea> area_ = std::make_unique<LocalAgentArea>();
  Database database_, agents_database_;
  const KernelHandle wake_event_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  const KernelHandle reply_event_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  const LocalAgentLinks links_{*area_,  database_,         {77}, wake_event_.Get(),
                               nullptr, reply_event_.Get()};
  Queue queue_{links_, {.slot_step = 5ms, .slot_wait = kPatience, .database_step = 1ms}};
  const std::string packet_ = BucketRequest("prices");
  LocalAgentRequest request_;
};

TEST_F(LocalAgentQueue, AnswersManyThreadsBySlot) {
  const std::jthread agent = StartAgent();
  RunOnThreads(4, [](int thread) {
    for (int round = 0; round < 25; ++round) {
      const std::string packet = BucketRequest("prices", 23'799 - 4 * round - thread);
      const ZarnLibClient client = Transact(packet);
      ASSERT_TRUE(AsText(client.GetRxBuffer()) == packet);
      EXPECT_TRUE(client.Notes().markers.Contains(kTakenByAgent));
    }
  });
  EXPECT_EQ(area_->slot_count, 100u);
  EXPECT_EQ(ViewOfBuffer(area_->slots[0].bucket), "prices");
  EXPECT_EQ(area_->statistics_begun, 1u);
  EXPECT_EQ(area_->statistics[0].answered, 100u);
  EXPECT_EQ(ViewOfBuffer(area_->statistics[0].client_name), "till");
}

TEST_F(LocalAgentQueue, AnswersByDatabaseWhenNoSlotWillDo) {
  const std::jthread agent = StartAgent();
  const std::string large = BucketRequest("it's large", 23'800);
  const ZarnLibClient client = Transact(large);
  EXPECT_TRUE(AsText(client.GetRxBuffer()) == large);
  EXPECT_EQ(AsText(client.Notes().handed_over_reply->GetTxBuffer()), WirePacket("MORE", ""));
  EXPECT_EQ(database_.Read("select printf('%d %d %s %s %d %d', reqid, envid, txntype, bucket,"
                           " priority, reqagentid) from zlcrequest where reqrve > 20200101"),
            "1 9 BUCK it's large 50 77");

  area_->paused = true;
  EXPECT_EQ(AsText(Transact(packet_).GetRxBuffer()), packet_);
  area_->paused = false;
  for (LocalAgentSlot& slot : area_->slots) slot.request_id = -1;
  EXPECT_EQ(AsText(Transact(packet_).GetRxBuffer()), packet_);
  EXPECT_EQ(area_->database_count, 3u);
}

TEST_F(LocalAgentQueue, WakesTheWorkerThatTheBucketCallsFor) {
  const KernelHandle images(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  LocalAgentLinks links = links_;
  links.image_wake_event = images.Get();
  Queue queue(links);
  const std::vector<HANDLE>& pulses = RecordPulses();
  for (const char* const bucket : {"qzx.imagegen.webfetch", "prices"}) {
    request_ = {.packet = AsBytes(packet_), .bucket = bucket, .cancelled = [] { return true; }};
    queue.Submit({}, request_);
    area_->paused = true;  // The next one goes by the database.
  }
  EXPECT_THAT(pulses, testing::ElementsAre(images.Get(), wake_event_.Get()));
}

TEST_F(LocalAgentQueue, ChecksWhereASlotSaysItsReplyIs) {
  agents_database_.Run("insert into zlcreplypayload values (1, cast('found' as blob), null, 0)");
  const std::pair<int32_t, std::string_view> cases[] = {
      {-2, "found"}, {-2, ""}, {-1, ""}, {24'001, ""}};
  for (const auto& [length, reply] : cases) {
    const AgentOutcome outcome = Submit([&] {
      AnswerSlots();
      area_->slots[0].reply_length = length;
      return false;
    });
    EXPECT_EQ(outcome, reply.empty() ? AgentOutcome::NoAnswer : AgentOutcome::Answered);
    EXPECT_EQ(AsText(request_.reply.GetRxBuffer()), reply);
  }
}

TEST_F(LocalAgentQueue, TakesBackWhatIsCancelledOrNeverAnswered) {
  Queue impatient(links_,
                  {.slot_step = 1ms, .slot_wait = 5ms, .database_step = 1ms, .database_polls = 3});
  for (const bool paused : {false, true}) {
    area_->paused = paused;
    EXPECT_EQ(Submit([] { return true; }), AgentOutcome::Cancelled);
    request_.cancelled = nullptr;
    EXPECT_EQ(impatient.Submit({}, request_), AgentOutcome::NoAnswer);
  }
  EXPECT_EQ(area_->ready_mask, 0u);
  EXPECT_EQ(area_->slots[0].request_id + area_->slots[1].request_id, 0);
  EXPECT_EQ(database_.Read("select group_concat(state) from zlcrequest"), "17,17");
}

TEST_F(LocalAgentQueue, LeavesARequestToOtherRoadsOnlyWhenNoLiveAgentHasIt) {
  area_->paused = true;
  for (const DWORD agent : {GetCurrentProcessId(), DWORD{0x7FFFFFFC}}) {
    area_->pick_up_timeout_ms = 1;
    int polls = 0;
    const AgentOutcome outcome = Submit([&] {
      if (++polls == 1) {
        agents_database_.Run("update zlcrequest set lockagent = " + std::to_string(agent));
      }
      return polls > 45;
    });
    EXPECT_EQ(outcome,
              agent == GetCurrentProcessId() ? AgentOutcome::Cancelled : AgentOutcome::NotTaken);
  }
}

TEST_F(LocalAgentQueue, IsNoRoadForWhatItCannotTake) {
  queue_.LoadBypassRules(Queue::kInsertDefaultRules);
  EXPECT_TRUE(Transact(BucketRequest("Geo.Country"), 0).Notes().markers.Contains(kLeftByAgent));
  Transact(WirePacket("TUBT", Wire("'E' 6e e9030000 'B' 6f 08")), 0);
  EXPECT_EQ(area_->bypassed_count, 2u);

  Transact(packet_ + "damage", 0);
  database_.Run("drop table zlcrequest");
  Transact(BucketRequest("large", 30'000), 0);
  area_->flags = 0;
  Transact(packet_, 0);
  EXPECT_EQ(area_->slot_count + area_->database_count, 0u);
}

TEST_F(LocalAgentQueue, FollowsTheRulesThatAnyProcessLoadsFromTheBypassFile) {
  const auto verdict_on = [&](std::string_view verb, const std::string& bucket, uint32_t point) {
    LocalAgentRequest request{.packet = AsBytes(verb), .bucket = bucket};
    request.flow_points.Add(point);
    return static_cast<int>(queue_.CheckBypass(request));
  };
  EXPECT_EQ(verdict_on("BUCK", "qzx.http.webfetch", 5), 1);

  ASSERT_TRUE(ReplaceFileContents(
      L"Qe3Bypass.txt",
      "insert into zlcbypass values (20, 3, 0, '', '', 0), (21, 4, 1, 'PINB', 'spared', 0)\r\n"
      "\r\n;delete from zlcbypass\r\n"
      "insert into zlcbypass values (22, 7, 0, 'PINB', '', 0), (23, 20, 0, 'SQL1', '', 0)\n"
      "insert into zlcbypass values (24, 8, 0, '', '', 6)\n"
      "delete from zlcbypass" +
          std::string(600, ' ') + "where id = 1"));
  Queue({.area = *area_, .database = agents_database_})
      .LoadBypassRules(Queue::kInsertDefaultRules | Queue::kRunBypassFile);
  EXPECT_NE(area_->bypass_file_time, 0u);

  const std::tuple<std::string_view, std::string, uint32_t, int> cases[] = {
      {"BUCK", "qzx.http.webfetch", 6, 2},
      {"BUCK", "localsystem.", 1, 0},
      {"BUCK", "localsystem.", 5, 1},
      {"BUCK", "localsystem.x", 1, 1},
      {"DATI", "messaging.http.send", 5, 0},
      {"DATI", "messaging.http.read", 5, 1},
      {"PINB", "any", 5, 7},
      {"PINB", "spared", 5, 1},
      {"PINB", "spared", 6, 8},
      {"SQL1", "any", 6, 8},
  };
  for (const auto& [verb, bucket, point, verdict] : cases) {
    EXPECT_EQ(verdict_on(verb, bucket, point), verdict) << verb << " " << bucket << " " << point;
  }
}

TEST_F(LocalAgentQueue, PurgesFinishedRequestsAndNowAndThenOldOrphans) {
  const auto rows = [&] {
    return database_.Read(
        "select group_concat(reqid) from (select reqid from zlcrequest union all select reqid from"
        " zlcrequestpayload union all select reqid from zlcreplypayload)");
  };
  database_.Run(R"(insert into zlcrequest (reqid) values (1), (-1);
      insert into zlcrequestpayload (reqid, rve) values (1, 0), (-1, 0), (-2, 20200101);
      insert into zlcreplypayload (reqid, rve) values (1, 0), (-3, 99990101))");

  int64_t id = 0;
  while (id < 8) queue_.QueueForPurge(++id, AgentOutcome::Answered);
  EXPECT_EQ(rows(), "-1,1,-2,-1,1,-3,1");
  queue_.QueueForPurge(++id, AgentOutcome::Answered);
  EXPECT_EQ(rows(), "-1,-2,-1,-3");
  while (id < 9 * 256) queue_.QueueForPurge(++id, AgentOutcome::Answered);
  EXPECT_EQ(rows(), "-1,-1,-3");
}

}  // namespace
}  // namespace quorvanta::test
