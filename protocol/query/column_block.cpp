/*
 * Decodes a column's values forward, one at a time, and holds just the last one. Load points the
 * views of the name and the values into the packet, or into a private copy of it, and then
 * rewinds. GetCell moves the cursor, and HasRow and GetValue rest on it.
 */
#include "protocol/query/column_block.h"

#include "foundation/text/ascii.h"
#include "protocol/packet/field_values.h"

namespace quorvanta {
namespace {

constexpr FieldId kRowCountField = 7;
constexpr FieldId kValuesField = 9;
constexpr FieldId kNameField = 20;

constexpr size_t kLongestName = 39;

}  // namespace

void ZarnLibClientDATC::Load(ZarnPacket packet, Attach how) {
  packet_ = how == Attach::Copy ? AsBytes(copy_.assign(AsText(packet))) : packet;
  values_ = FindFieldData(FieldsOf(packet_), kValuesField);
  name_ = BeforeNul(AsText(FindFieldData(FieldsOf(packet_), kNameField))).substr(0, kLongestName);
  Rewind();
}

void ZarnLibClientDATC::Load(const ZarnLibClient& client, Attach how) {
  Load(client.GetRxLength() > 0 ? client.GetRxBuffer() : client.GetTxBuffer(), how);
}

int32_t ZarnLibClientDATC::AnnouncedRows() const {
  return FindFieldLong(FieldsOf(packet_), kRowCountField);
}

CompactValue ZarnLibClientDATC::GetCell(size_t row) {
  // With five rows read, row 4 is answered from last_read_, but row 3 starts over and decodes four
  // values.
  if (row + 1 < rows_read_) Rewind();
  while (rows_read_ <= row) {
    const std::optional<CompactValue> next = ReadColumnValue(unread_);
    if (!next) return {};
    last_read_ = *next;
    ++rows_read_;
  }
  return last_read_;
}

bool ZarnLibClientDATC::HasRow(size_t row) {
  // Skipped for a row already passed, which would make GetCell rewind for nothing.
  if (row >= rows_read_) GetCell(row);
  return row < rows_read_;
}

void ZarnLibClientDATC::GetValue(size_t row, ZarnLibValue& value) {
  AssignCompactValue(GetCell(row), value);
}

void ZarnLibClientDATC::Rewind() {
  unread_ = ByteReader(values_);
  rows_read_ = 0;
}

}  // namespace quorvanta
