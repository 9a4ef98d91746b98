// What is wrong in a table metadata text, as one JSON object for each issue.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/text/json_fwd.h"
#include "protocol/packet/wire_format.h"

namespace quorvanta {

enum class MetaIssueCode {
  UnknownWord = 10,
  UnknownDataType = 11,
  NoDataType = 13,
  StorageUsedTwice = 14,
};

// The kind of an issue, and the field of the table's or the field's record that it is about.
struct MetaIssue {
  MetaIssueCode code = MetaIssueCode::UnknownWord;
  FieldId table_field = kNoFieldId;
  FieldId record_field = kNoFieldId;
};

// Where issues go, and how far the reading has come.
struct MetaReport {
  JsonWriter* writer = nullptr;  // Without one nothing is written.
  int line_number = 0;
  std::string_view line;
  int32_t field_number = 0;
};

void ZarnLibMeta_ReportIssue(const MetaReport& report, const MetaIssue& issue,
                             std::string_view value);

// One issue for all of the words, if there are any.
void ZarnLibMeta_ReportUnknownWords(const MetaReport& report, const MetaIssue& issue,
                                    std::span<const std::string> words);

}  // namespace quorvanta
