// The rules that keep some requests away from the agent.
#include <bit>

#include "foundation/system/file.h"
#include "foundation/text/fields.h"
#include "protocol/sqlite/cursor.h"
#include "protocol/sqlite/simple_sql.h"
#include "protocol/transport/local_agent/agent_queue.h"

namespace quorvanta {
namespace {

using namespace SqliteServices;

constexpr wchar_t kBypassFile[] = L".\\Qe3Bypass.txt";
constexpr std::string_view kWebFetchBucket = "qzx.http.webfetch";

// A rule with a code from here on decides nothing.
constexpr int32_t kFirstSilentCode = 20;

enum : FieldId {
  kCodeField = 105,
  kSkipField = 106,
  kVerbField = 110,
  kBucketField = 111,
  kFlowPointField = 112,
};

constexpr char kInsertDefaultsSql[] =
    "insert or ignore into zlcbypass (id, retcode, skip, txntype, bucket, flowpoint) values"
    " (1, 0, 0, 'DATI', 'messaging.http.read', 0),"
    " (2, 0, 0, 'DATI', 'messaging.http.send', 0),"
    " (3, 0, 0, 'TUBT', '8/1001', 0),"
    " (4, 0, 0, 'BUCK', 'localsystem.', 1),"
    " (10, 0, 0, 'BUCK', 'geo.country', 0)";

ZarnLibClient ReadRules(const SqliteServices_DbConnection& database) {
  enum { kCode, kSkip, kVerb, kBucket, kFlowPoint };
  ZarnLibClient rules;
  rules.BeginPacket(kArrayVerb);
  Cursor rows(database,
              "select retcode, skip, txntype, bucket, flowpoint from zlcbypass order by id");
  for (; !rows.IsEof(); rows.MoveNext()) {
    rules.BeginSubPacket("BYPS");
    rules.AddLong(kCodeField, rows.GetInt(kCode));
    rules.AddLong(kSkipField, rows.GetInt(kSkip));
    rules.AddString(kVerbField, rows.GetString(kVerb).View());
    rules.AddString(kBucketField, rows.GetString(kBucket).View());
    AddIfSet(rules, kFlowPointField, rows.GetInt(kFlowPoint));
  }
  return rules;
}

// A rule needs at least one condition, and all that it has must hold.
bool Matches(const ZarnLibClient& rule, const LocalAgentRequest& request) {
  const std::string verb = rule.GetFieldText(kVerbField).value_or("");
  const std::string bucket = rule.GetFieldText(kBucketField).value_or("");
  const auto point = static_cast<uint32_t>(rule.GetFieldInt(kFlowPointField));
  if (verb.empty() && bucket.empty() && point == 0) return false;
  return (verb.empty() || verb == request.Verb()) &&
         (bucket.empty() || EqualsNoCase(bucket, request.bucket)) &&
         (point == 0 || request.flow_points.Contains(point));
}

BypassVerdict Decide(ByteSpan rules, const LocalAgentRequest& request) {
  ZarnLibClient rule;
  int32_t to_skip = 0;
  for (const ZarnField& field : FieldRange(rules)) {
    if (to_skip > 0) {
      --to_skip;
      continue;
    }
    rule.AttachTxBuffer(field.data, Attach::Reference);
    if (!Matches(rule, request)) continue;
    to_skip = rule.GetFieldInt(kSkipField);
    const int32_t code = rule.GetFieldInt(kCodeField);
    if (to_skip <= 0 && code < kFirstSilentCode) return BypassVerdict{code};
  }
  return BypassVerdict::UseAgent;
}

}  // namespace

BypassVerdict ZarnLocalAgentQueue::CheckBypass(const LocalAgentRequest& request) {
  if (!RulesAreCurrent()) LoadBypassRules(kReloadRules);

  const SharedLock reading(rules_lock_);
  const ByteSpan rules = FieldsOf(rules_.GetTxBuffer());
  if (rules.empty()) return BypassVerdict::UseAgent;
  if (request.Verb() == "BUCK" && request.bucket == kWebFetchBucket) {
    return BypassVerdict::UseAgentForWebFetch;
  }
  return Decide(rules, request);
}

void ZarnLocalAgentQueue::LoadBypassRules(uint32_t what) {
  const ExclusiveLock lock(links_.database.lock);
  if (what & kInsertDefaultRules) RunSimpleSql(links_.database, kInsertDefaultsSql);
  if (what & kRunBypassFile) RunBypassFile();
  if (what & kReloadRules) ReloadRules();
}

bool ZarnLocalAgentQueue::RulesAreCurrent() const {
  const SharedLock reading(rules_lock_);
  return rules_generation_ == links_.area.bypass_generation.load();
}

void ZarnLocalAgentQueue::ReloadRules() {
  // Read first, so that a change made meanwhile leads to another reload.
  const uint32_t generation = links_.area.bypass_generation;
  ZarnLibClient rules = ReadRules(links_.database);
  const ExclusiveLock changing(rules_lock_);
  rules_ = std::move(rules);
  rules_generation_ = generation;
}

// The file is the administrator's script: a statement on each line, or a remark behind ';'.
void ZarnLocalAgentQueue::RunBypassFile() {
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExW(kBypassFile, GetFileExInfoStandard, &attributes)) return;
  const std::optional<std::string> script = ReadFileContents(kBypassFile);
  if (!script) return;
  for (const std::string_view line : SplitFields(*script, "\r\n")) {
    if (!line.empty() && !line.starts_with(';')) RunSimpleSql(links_.database, line);
  }
  links_.area.bypass_file_time = std::bit_cast<uint64_t>(attributes.ftLastWriteTime);
  ++links_.area.bypass_generation;
}

}  // namespace quorvanta
