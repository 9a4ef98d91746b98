// The values and numbers of the Excel C API on x64. Excel reads these bytes, so every offset is
// checked below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvanta {

// The type word. BigData shares bits with Str and Int, so types are compared, never masked.
inline constexpr uint32_t xltypeNum = 0x0001;
inline constexpr uint32_t xltypeStr = 0x0002;
inline constexpr uint32_t xltypeBool = 0x0004;
inline constexpr uint32_t xltypeRef = 0x0008;
inline constexpr uint32_t xltypeErr = 0x0010;
inline constexpr uint32_t xltypeMulti = 0x0040;
inline constexpr uint32_t xltypeMissing = 0x0080;
inline constexpr uint32_t xltypeNil = 0x0100;
inline constexpr uint32_t xltypeSRef = 0x0400;
inline constexpr uint32_t xltypeInt = 0x0800;
inline constexpr uint32_t xltypeBigData = 0x0802;

// Who releases the value's memory: Excel, or the add-in (the release mark).
inline constexpr uint32_t xlbitXLFree = 0x1000;
inline constexpr uint32_t xlbitDLLFree = 0x4000;

inline constexpr int32_t xlerrNull = 0;
inline constexpr int32_t xlerrValue = 15;
inline constexpr int32_t xlerrRef = 23;
inline constexpr int32_t xlerrName = 29;
inline constexpr int32_t xlerrNum = 36;
inline constexpr int32_t xlerrNA = 42;

inline constexpr size_t kMaxExcelTextLength = 32767;

// A rectangle of cells, counted from zero.
struct XLREF12 {
  int32_t rwFirst, rwLast, colFirst, colLast;
};

struct XLMREF12 {
  uint16_t count;
  XLREF12 reftbl[1];  // The first of `count`.
};

struct XLOPER12 {
  union {
    std::byte all[24];  // First, so that `XLOPER12{}` zeroes every member.
    double num;
    wchar_t* str;  // Unit 0 is the length. No terminator is promised.
    int32_t xbool;
    int32_t err;
    int32_t w;
    struct {
      uint16_t count;
      XLREF12 ref;
    } sref;
    struct {
      XLMREF12* lpmref;
      uint64_t idSheet;
    } mref;
    struct {
      XLOPER12* lparray;  // Row after row.
      int32_t rows;
      int32_t columns;
    } array;
    struct {
      void* hdata;
      int32_t cbData;
    } bigdata;
  } val;
  uint32_t xltype;
};

// Excel's texts are of UTF-16 units, which is what Windows calls wchar_t. The race tests build
// these types for a system with wider ones, and hand no text to Excel.
#ifdef _WIN32
static_assert(sizeof(wchar_t) == 2);
#endif
static_assert(sizeof(XLREF12) == 16 && offsetof(XLREF12, colFirst) == 8);
static_assert(sizeof(XLMREF12) == 20 && offsetof(XLMREF12, reftbl) == 4);
static_assert(sizeof(XLOPER12) == 32 && alignof(XLOPER12) == 8);
static_assert(offsetof(XLOPER12, xltype) == 24);
static_assert(offsetof(XLOPER12, val.sref.ref) == 4);
static_assert(offsetof(XLOPER12, val.mref.idSheet) == 8);
static_assert(offsetof(XLOPER12, val.array.rows) == 8);
static_assert(offsetof(XLOPER12, val.array.columns) == 12);
static_assert(offsetof(XLOPER12, val.bigdata.cbData) == 8);

// The type without the bits that say who releases the value.
constexpr uint32_t TypeOf(const XLOPER12& value) {
  return value.xltype & ~(xlbitXLFree | xlbitDLLFree);
}

constexpr bool IsReference(const XLOPER12& value) {
  return TypeOf(value) == xltypeSRef || TypeOf(value) == xltypeRef;
}

// The characters of a text value; empty for any other value.
constexpr std::wstring_view TextOf(const XLOPER12& value) {
  if (TypeOf(value) != xltypeStr || !value.val.str) return {};
  const size_t length = value.val.str[0];
  return {value.val.str + 1, length <= kMaxExcelTextLength ? length : 0};
}

// Values that own no memory.
constexpr XLOPER12 NumberOper(double number) { return {{.num = number}, xltypeNum}; }
constexpr XLOPER12 IntOper(int32_t number) { return {{.w = number}, xltypeInt}; }
constexpr XLOPER12 BoolOper(bool truth) { return {{.xbool = truth}, xltypeBool}; }
constexpr XLOPER12 ErrorOper(int32_t error) { return {{.err = error}, xltypeErr}; }
constexpr XLOPER12 MissingOper() { return {{}, xltypeMissing}; }

// One cell of the current sheet, counted from zero.
constexpr XLOPER12 CellOper(int32_t row, int32_t column) {
  return {{.sref = {1, {row, row, column, column}}}, xltypeSRef};
}

}  // namespace quorvanta
