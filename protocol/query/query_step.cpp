/*
 * Writes a step as a "STEP" sub-packet, or hands over its ready-made packet instead. The operator
 * decides how the operands travel: as numbers for Numeric, as text otherwise.
 */
#include "protocol/query/query_step.h"

#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

// The fields of a "STEP" packet.
constexpr FieldId kKindField = 1;
constexpr FieldId kOperatorField = 2;
constexpr FieldId kOperand1Field = 3;
constexpr FieldId kOperand2Field = 4;
constexpr FieldId kNumber10Field = 10;
constexpr FieldId kNumber11Field = 11;

constexpr uint8_t kNumericOperatorCode = 60;

}  // namespace

void ZarnLibQueryStep::Write(ZarnLibClient& client) const {
  if (!packet.empty()) return client.AppendPacket(AsBytes(packet));

  const bool numeric = op == StepOperator::Numeric;
  // An operand that is not set is left out, while an empty text still counts as set. For Numeric,
  // "42" goes out as the number 42.
  const auto add_operand = [&](FieldId id, const std::optional<std::string>& operand) {
    if (!operand) return;
    numeric ? client.AddLong(id, LeadingInt(*operand)) : client.AddString(id, *operand);
  };

  client.BeginSubPacket("STEP");
  if (kind == StepKind::FieldTest) client.AddByte(kKindField, 'F');
  if (kind == StepKind::ValueTest) client.AddByte(kKindField, 'V');
  // Numeric has the value 1 in the enum but goes out as 60; Equals goes out as its own 0.
  client.AddByte(kOperatorField, numeric ? kNumericOperatorCode : static_cast<uint8_t>(op));
  add_operand(kOperand1Field, operand_1);
  add_operand(kOperand2Field, operand_2);
  AddIfSet(client, kNumber10Field, number_10);
  AddIfSet(client, kNumber11Field, number_11);
  client.EndSubPacket();
}

int32_t ZarnLibQueryStep::GetOperandInt() const { return operand_2 ? LeadingInt(*operand_2) : 0; }

}  // namespace quorvanta
