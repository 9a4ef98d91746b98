#pragma once

#include <string>
#include <string_view>

#include "protocol/client/zarn_lib_client.h"
#include "protocol/schema/meta_issues.h"
#include "protocol/schema/meta_words.h"

namespace quorvanta {

// Builds the "DMEG" record of one table from its lines in a metadata text. Belongs to one thread.
class MetaTable {
 public:
  // Keeps the field number of `report` up to date.
  explicit MetaTable(MetaReport& report);

  // `line` is trimmed, and no comment.
  void ReadLine(std::string_view line);

  // Completes the record, after the last line.
  void Close();

  const std::string& Storage() const { return storage_; }
  ByteSpan Record() const { return table_.GetTxBuffer(); }

 private:
  enum class Type { None = 0, Log = 1, PosRef = 2, PosTxn = 3 };
  enum class Open { Nothing, Field, Key };

  void BeginTable();
  void BeginRecord(Open kind, std::string_view verb);
  void ZarnLibMeta_FlushRecords();
  void CheckDataType() const;
  void AddTypeDefaults();

  // In meta_table_attributes.cpp. Names are in lower case.
  void ReadAttribute(std::string_view name, std::string_view value);
  void SetFieldAttribute(std::string_view name, std::string_view value);
  void SetFieldAttribute(FieldId id, std::string_view value);
  void SetKeyAttribute(FieldId id, std::string_view value);
  void SetTableAttribute(std::string_view name, std::string_view value);
  void SetTableAttribute(FieldId id, std::string_view value);
  void SetType(std::string_view value);
  void SetDatabaseType(std::string_view value);
  void AddWords(ZarnLibClient& record, FieldId id, const ParsedWords& words, MetaIssue issue);

  MetaReport& report_;
  std::string storage_;
  Type type_ = Type::None;

  ZarnLibClient table_;
  bool inside_table_ = false;

  ZarnLibClient record_;  // Of the field or key that is open.
  Open open_ = Open::Nothing;
};

}  // namespace quorvanta
