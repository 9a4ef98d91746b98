// Values from and to OLE Automation variants. Texts travel as strings of bytes, not of UTF-16.
#include <new>
#include <utility>

#include "foundation/system/win32.h"
#include "foundation/value/zarn_lib_value.h"

// Needs the Windows headers in front of it.
#include <oleauto.h>

namespace quorvanta {
namespace {

BSTR ByteString(std::string_view bytes) {
  const BSTR string = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
  if (!string) throw std::bad_alloc();
  return string;
}

}  // namespace

void ZarnLibValue::FromVariant(const VARIANT& variant) {
  switch (variant.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return SetNull();
    case VT_BOOL:
      return SetInt32(variant.boolVal != VARIANT_FALSE);
    case VT_I1:
      return SetInt32(variant.cVal);
    case VT_UI1:
      return SetInt32(variant.bVal);
    case VT_I2:
      return SetInt32(variant.iVal);
    case VT_UI2:
      return SetInt32(variant.uiVal);
    case VT_I4:
      return SetInt32(variant.lVal);
    case VT_UI4:
      return std::in_range<int32_t>(variant.ulVal) ? SetInt32(variant.lVal)
                                                   : SetInt64(variant.ulVal);
    case VT_I8:
      return SetInt64(variant.llVal);
    case VT_R4:
      return SetDouble(variant.fltVal);
    case VT_R8:
      return SetDouble(variant.dblVal);
    case VT_CY:
      return SetMoney(variant.cyVal.int64);
    case VT_DATE:
      return SetDate(variant.date);
    case VT_BSTR:
      return SetText(reinterpret_cast<const char*>(variant.bstrVal));
    default:
      return Init();
  }
}

VARIANT ZarnLibValue::ToVariant(bool allow_int64) const {
  VARIANT variant{};
  if (HoldsScaledMoney()) {
    variant.vt = VT_CY;
    variant.cyVal.int64 = data_.integer;
  } else if (IsInt64() && allow_int64) {
    variant.vt = VT_I8;
    variant.llVal = data_.integer;
  } else if (HoldsInteger()) {
    variant.vt = VT_I4;
    variant.lVal = AsLong();
  } else if (HoldsTime() || HoldsDateNumber()) {
    variant.vt = VT_DATE;
    variant.date = AsDouble();
  } else if (kind_ == ZarnLibValueKind::Double) {
    variant.vt = VT_R8;
    variant.dblVal = data_.real;
  } else if (HoldsBytes() && size_ > 0) {
    variant.vt = VT_BSTR;
    variant.bstrVal = ByteString(GetText());
  } else {
    variant.vt = VT_NULL;
  }
  return variant;
}

}  // namespace quorvanta
