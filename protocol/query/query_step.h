#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {

// The server knows further kinds and operators.
enum class StepKind : uint32_t { None = 0, FieldTest = 1, ValueTest = 4 };
enum class StepOperator : uint32_t { Equals = 0, Numeric = 1 };

// One step of a query, to be sent to a server or run on a cached table.
struct ZarnLibQueryStep {
  // Appends the step to the client's request.
  void Write(ZarnLibClient& client) const;

  // Of operand 2; 0 without one.
  int32_t GetOperandInt() const;

  StepKind kind = StepKind::None;
  StepOperator op = StepOperator::Equals;
  std::optional<std::string> operand_1;  // In a local run, the name of the key column.
  std::optional<std::string> operand_2;  // In a local run, the key.
  int32_t number_10 = 0;                 // Both are sent unless they are 0.
  int32_t number_11 = 0;
  std::string packet;  // If there is one, it is sent in place of all the above.

  // For a local run.
  Fixed32 table_id{};      // Without one the table is found by its name.
  int32_t key_column = 0;  // Counts from 1. Without one the column is found by its name.
};

}  // namespace quorvanta
