// The queries of a record set that are no SQL text.
#include "protocol/query/query_step_exe.h"
#include "protocol/query/zarn_lib_recordset.h"

namespace quorvanta {
namespace {

void WriteSteps(const QuerySettings& settings, ZarnLibClient& client) {
  for (const ZarnLibQueryStep& step : settings.steps) step.Write(client);
}

// Any other way of ending, such as running out of rows, is no failure.
FetchFailure FailureOf(const ZarnLibQueryStepExe& steps) {
  using enum ZarnLibQueryStepExe::Failure;
  if (steps.WhyEnded() == NoTable) return FetchFailure::NoResponse;
  return steps.WhyEnded() == DamagedTable ? FetchFailure::DamagedReply : FetchFailure::None;
}

}  // namespace

// For the query "products" the text sent is "select * from qz.products". Unlike the bucket and the
// steps, this request goes out without the transact options of the settings.
FetchFailure ZarnLibRecordset::FetchTable() {
  enum : FieldId { kOption16 = 16, kSql = 19, kRowLimit = 20 };
  BeginRequest("SQL1");
  client_.AddString(kSql, "select * from qz." + query_);
  client_.AddLong(kRowLimit, settings_.row_limit);
  AddIfSet(client_, kOption16, settings_.option_16);
  return Send(nullptr);
}

FetchFailure ZarnLibRecordset::FetchBucket() {
  enum : FieldId { kName = 3, kNames7 = 7, kNames9 = 9, kOption12 = 12 };
  enum : FieldId { kRowLimit = 20, kOption23 = 23 };
  BeginRequest("BUCK");
  client_.AddString(kName, query_);
  client_.AddLong(kRowLimit, settings_.row_limit);
  AddIfSet(client_, kOption23, settings_.option_23);
  WriteSteps(settings_, client_);
  // Each name is a field of its own under the same id.
  for (const std::string& name : settings_.names_7) client_.AddString(kNames7, name);
  for (const std::string& name : settings_.names_9) client_.AddString(kNames9, name);
  AddIfSet(client_, kOption12, settings_.option_12);
  return Send(&settings_.options);
}

FetchFailure ZarnLibRecordset::FetchSteps() {
  enum : FieldId { kOption10 = 10, kText = 20 };
  constexpr int32_t kOption10Value = 4;
  BeginRequest("STEM");
  AddIfSet(client_, kText, query_);
  client_.AddLong(kOption10, kOption10Value);
  WriteSteps(settings_, client_);
  return Send(&settings_.options);
}

// Runs just the first step, where FetchSteps sends them all. It makes no column blocks, so values
// are read through GetValueWithoutBlock. The step must be set before the table is read.
FetchFailure ZarnLibRecordset::RunLocalSteps() {
  if (settings_.steps.empty()) return FetchFailure::None;
  local_steps_ = std::make_unique<ZarnLibQueryStepExe>(settings_.endpoint_id, settings_.host);
  local_steps_->SetStep(settings_.steps.front(), settings_.table_name);
  local_steps_->ReadDatf();
  FollowLocalSteps();
  return failure_;
}

// Must follow every move of the local steps, since IsEof and Failure answer from the two members
// set here. A failure can thus turn up in the middle of a loop and has to be asked for after it.
void ZarnLibRecordset::FollowLocalSteps() {
  state_ = local_steps_->IsEof() ? State::AtEnd : State::OnRow;
  failure_ = FailureOf(*local_steps_);
}

}  // namespace quorvanta
