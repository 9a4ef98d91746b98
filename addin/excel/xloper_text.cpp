/*
 * Renders Excel values as wide text, as a reference's name or as JSON, choosing the form by the
 * type word with the bit for Excel's own memory taken off. A value that bears the add-in's release
 * mark keeps that bit, so it matches no case and comes out empty or null.
 */
#include "addin/excel/xloper_text.h"

#include "foundation/text/json.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

// A block that carries the release mark is the add-in's own and is never read back.
uint32_t ReadableType(const XLOPER12& value) { return value.xltype & ~xlbitXLFree; }

// Excel counts cells from zero and R1C1 names count from one: row 4 and column 1 give "R5C2".
std::string FirstCellText(const XLREF12& area) {
  return 'R' + std::to_string(area.rwFirst + 1) + 'C' + std::to_string(area.colFirst + 1);
}

}  // namespace

std::wstring XlOper_ToWString(const XLOPER12& value) {
  switch (ReadableType(value)) {
    case xltypeNum:
      return Str_ToWide(StringPrintf("%f", value.val.num));
    case xltypeStr:
      return std::wstring(TextOf(value));
    case xltypeSRef:
      return Str_ToWide(XlOper_RefText(value));
    default:
      return {};
  }
}

std::string XlOper_RefText(const XLOPER12& value) {
  if (ReadableType(value) == xltypeSRef) {
    const auto& [count, area] = value.val.sref;
    if (area.rwFirst == area.rwLast && area.colFirst == area.colLast) return FirstCellText(area);
    return StringPrintf("xltypeSRef=%d (%d, %d, %d, %d)", count, area.rwFirst, area.rwLast,
                        area.colFirst, area.colLast);
  }
  if (ReadableType(value) == xltypeRef) {
    const XLMREF12* const areas = value.val.mref.lpmref;
    if (areas && areas->count == 1) return FirstCellText(areas->reftbl[0]);
  }
  return {};
}

void XlOper_WriteJson(JsonWriter& json, const XLOPER12& value) {
  switch (ReadableType(value)) {
    case xltypeNum:
      return json.Value(value.val.num);
    case xltypeStr:
    // TextOf gives an empty view for anything but a text, so an empty cell is written as an empty
    // string.
    case xltypeNil:
      return json.Value(TextOf(value));
    default:
      return json.Value(nullptr);
  }
}

}  // namespace quorvanta
