#pragma once

#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/containers/byte_reader.h"
#include "protocol/sqlite/db_connection.h"

struct sqlite3_stmt;

namespace quorvanta::SqliteServices {

// The values for the question marks of a statement, in their order.
using Parameter = std::variant<std::string, int32_t, int64_t, double>;
using Parameters = std::vector<Parameter>;

// Anything that can be bound. What owns its bytes is copied; what only views them must stay as it
// is until the statement has run.
using BoundValue = std::variant<std::nullptr_t, int32_t, int64_t, double, std::string,
                                std::string_view, std::vector<uint8_t>, ByteSpan>;

// One prepared statement, which the rest of SqliteServices is built on. A failure is reported as a
// flow error with the `site` given, while a debug frame shows the SQL and what SQLite said about
// it. Belongs to one thread at a time.
class Statement {
 public:
  enum class Step { Row, Done, Failed };

  // The site for a failure that is not to be reported.
  static constexpr uint32_t kQuiet = 0;

  // What the debug frame calls SQLite's message. Readers of the log know both spellings.
  static constexpr const char* kMessageName = "ErrMsg";
  static constexpr const char* kOneShotMessageName = "Errmsg";

  explicit Statement(const SqliteServices_DbConnection& connection,
                     const char* message_name = kMessageName)
      : database_(connection.handle), message_name_(message_name) {}

  explicit operator bool() const { return handle_ != nullptr; }
  sqlite3_stmt* Get() const { return handle_.get(); }

  // Prepare and Finalise give SQLite's result code.
  int Prepare(std::string_view sql, uint32_t site);
  int Finalise(uint32_t site);
  void Discard() { handle_.reset(); }

  // Parameters count from 1. Without a statement there is nothing to bind to and nothing to report.
  bool Bind(int number, const BoundValue& value, uint32_t site);
  void Bind(const Parameters& parameters, uint32_t site);
  void ClearBindings(uint32_t site);

  Step Next(uint32_t site);

  // Makes ready to be bound and run again. False when the last step failed, or when it stopped on a
  // row and what it changed cannot be committed.
  bool Reset(uint32_t site);

  // A column of the current row, good until the next step.
  std::string_view ColumnText(int column) const;
  ByteSpan ColumnBlob(int column) const;

 private:
  struct Finaliser {
    void operator()(sqlite3_stmt* statement) const;
  };

  // Reports `code` unless it means success, and passes it on.
  int Checked(int code, uint32_t site,
              std::source_location caller = std::source_location::current()) const;

  sqlite3* const database_;
  const char* const message_name_;
  std::string sql_;
  std::unique_ptr<sqlite3_stmt, Finaliser> handle_;
};

}  // namespace quorvanta::SqliteServices
