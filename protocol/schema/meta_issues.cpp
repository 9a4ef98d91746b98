/*
 * Writes each issue as one JSON object. The code and the line number are always in it, the other
 * members only when they are set.
 */
#include "protocol/schema/meta_issues.h"

#include "foundation/text/json.h"

namespace quorvanta {

void ZarnLibMeta_ReportIssue(const MetaReport& report, const MetaIssue& issue,
                             std::string_view value) {
  if (!report.writer) return;
  JsonWriter& json = *report.writer;
  json.StartObject();
  json.Member("e", static_cast<int>(issue.code));
  json.Member("l", report.line_number);
  if (issue.table_field != kNoFieldId) json.Member("fg", issue.table_field);
  if (issue.record_field != kNoFieldId) json.Member("ff", issue.record_field);
  if (!report.line.empty()) json.Member("t", report.line);
  if (!value.empty()) json.Member("v", value);
  if (report.field_number > 0) json.Member("f", report.field_number);
  json.EndObject();
}

void ZarnLibMeta_ReportUnknownWords(const MetaReport& report, const MetaIssue& issue,
                                    std::span<const std::string> words) {
  if (words.empty()) return;
  std::string list = words.front();
  // The words a, b and c become the single value "a,b,c".
  for (const std::string& word : words.subspan(1)) list += ',' + word;
  ZarnLibMeta_ReportIssue(report, issue, list);
}

}  // namespace quorvanta
