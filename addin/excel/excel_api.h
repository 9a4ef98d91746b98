// Calls into Excel. Commands and opening may make any of them, worksheet functions only the
// thread-safe ones, and the add-in's own threads none but xlAsyncReturn.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "addin/excel/xloper.h"

namespace quorvanta {

inline constexpr int xlFree = 0x4000;
inline constexpr int xlCoerce = 0x4002;
inline constexpr int xlSheetId = 0x4004;
inline constexpr int xlSheetNm = 0x4005;
inline constexpr int xlGetHwnd = 0x4008;
inline constexpr int xlGetName = 0x4009;
inline constexpr int xlEnableXLMsgs = 0x400A;
inline constexpr int xlDisableXLMsgs = 0x400B;
inline constexpr int xlAsyncReturn = 0x4010;
inline constexpr int xlEventRegister = 0x4011;
inline constexpr int xlfCaller = 89;
inline constexpr int xlfActiveCell = 94;
inline constexpr int xlfGetFormula = 106;
inline constexpr int xlfTextref = 147;
inline constexpr int xlfIndirect = 148;
inline constexpr int xlfRegister = 149;
inline constexpr int xlfAddMenu = 152;
inline constexpr int xlfGetBar = 182;
inline constexpr int xlfGetCell = 185;
inline constexpr int xlfGetDocument = 188;
inline constexpr int xlfFormulaConvert = 241;
inline constexpr int xlfEvaluate = 257;
inline constexpr int xlcCalculateNow = 0x801F;
inline constexpr int xlcFormula = 0x8060;

// Added to a function number: act as US Excel does, whatever the user's language.
inline constexpr int xlIntl = 0x2000;

inline constexpr int xleventCalculationEnded = 1;
inline constexpr int xleventCalculationCanceled = 2;

inline constexpr int xlretSuccess = 0;
inline constexpr int xlretInvXlfn = 2;
inline constexpr int xlretInvCount = 4;
inline constexpr int xlretFailed = 32;
inline constexpr int xlretNotThreadSafe = 128;
inline constexpr int xlretInvAsynchronousContext = 256;

// The host's callback. Its result comes last, unlike that of Excel12.
using ExcelCallback = int(int function, int count, XLOPER12** arguments, XLOPER12* result);

// Offers a callback for a host that exports none. The first callback found is kept for good.
void OfferExcelCallback(ExcelCallback* callback) noexcept;

// The bare call; gives an xlret code. A result must go back through xlFree: prefer CallExcel.
int Excel12(int function, XLOPER12* result, std::span<const XLOPER12* const> arguments) noexcept;

// A text to pass to Excel, cut at the length that Excel can hold.
class TextOper {
 public:
  explicit TextOper(std::wstring_view text);
  TextOper(const TextOper&) = delete;
  TextOper& operator=(const TextOper&) = delete;

  operator const XLOPER12&() const { return value_; }

 private:
  std::wstring counted_;
  XLOPER12 value_;
};

// What a call gave, which is #VALUE! when it failed. It goes back to Excel with this object, so it
// must end on a thread that may call Excel.
class ExcelValue {
 public:
  ExcelValue() = default;
  ExcelValue(int function, std::span<const XLOPER12* const> arguments) noexcept;
  ExcelValue(ExcelValue&& other) noexcept;
  ExcelValue& operator=(ExcelValue&& other) noexcept;
  ~ExcelValue();

  // Whether Excel made the call. Its value may still be an error value.
  bool Succeeded() const { return succeeded_; }

  operator const XLOPER12&() const { return value_; }
  const XLOPER12* operator->() const { return &value_; }

 private:
  XLOPER12 value_ = ErrorOper(xlerrValue);
  bool succeeded_ = false;
};

//   const ExcelValue menu = CallExcel(xlfGetBar, IntOper(10), TextOper(L"File"), IntOper(0));
template <typename... Arguments>
ExcelValue CallExcel(int function, const Arguments&... arguments) noexcept {
  const std::initializer_list<const XLOPER12*> list{&static_cast<const XLOPER12&>(arguments)...};
  return ExcelValue(function, list);
}

}  // namespace quorvanta
