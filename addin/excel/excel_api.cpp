#include "addin/excel/excel_api.h"

#include <atomic>
#include <utility>

#include "foundation/system/module.h"

namespace quorvanta {
namespace {

constexpr size_t kMaxArguments = 255;

constinit std::atomic<ExcelCallback*> host_callback = nullptr;

// Excel's own export goes before one that was offered.
ExcelCallback* FindCallback(ExcelCallback* offered = nullptr) {
  ExcelCallback* known = host_callback;
  if (known) return known;
  auto* const exported = FindExport<ExcelCallback>(GetModuleHandleW(nullptr), "MdCallBack12");
  host_callback.compare_exchange_strong(known, exported ? exported : offered);
  return host_callback;
}

}  // namespace

void OfferExcelCallback(ExcelCallback* callback) noexcept { FindCallback(callback); }

int Excel12(int function, XLOPER12* result, std::span<const XLOPER12* const> arguments) noexcept {
  if (arguments.size() > kMaxArguments) return xlretInvCount;
  ExcelCallback* const callback = FindCallback();
  if (!callback) return xlretFailed;
  return callback(function, static_cast<int>(arguments.size()),
                  const_cast<XLOPER12**>(arguments.data()), result);
}

TextOper::TextOper(std::wstring_view text) {
  text = text.substr(0, kMaxExcelTextLength);
  counted_.assign(1, static_cast<wchar_t>(text.size())).append(text);
  value_ = {{.str = counted_.data()}, xltypeStr};
}

ExcelValue::ExcelValue(int function, std::span<const XLOPER12* const> arguments) noexcept
    : succeeded_(Excel12(function, &value_, arguments) == xlretSuccess) {}

ExcelValue::ExcelValue(ExcelValue&& other) noexcept { *this = std::move(other); }

ExcelValue& ExcelValue::operator=(ExcelValue&& other) noexcept {
  std::swap(value_, other.value_);
  std::swap(succeeded_, other.succeeded_);
  return *this;
}

ExcelValue::~ExcelValue() {
  if (!succeeded_) return;
  const XLOPER12* const arguments[] = {&value_};
  Excel12(xlFree, nullptr, arguments);
}

}  // namespace quorvanta
