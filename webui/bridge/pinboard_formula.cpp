#include "webui/bridge/pinboard_formula.h"

#include <span>

#include "addin/config/json_readers.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "webui/bridge/excel_call_queue.h"

namespace quorvanta {
namespace {

constexpr size_t kDigitsThatExcelKeeps = 15;

// Excel is asked about nothing else, so neither a range nor another sheet's cell is a reference.
bool IsReferenceCandidate(std::string_view token) {
  constexpr std::string_view kPunctuation = "$[]-";
  return !token.empty() && std::ranges::all_of(token, [=](char c) {
    return IsLetter(c) || IsDigit(c) || kPunctuation.find(c) != std::string_view::npos;
  });
}

// A whole number that Excel will pass on as it was typed. A barcode with a zero in front is not.
bool IsPlainNumber(std::string_view argument) {
  if (argument == "0") return true;
  if (argument.starts_with('-')) argument.remove_prefix(1);
  return IsDigits(argument) && !argument.starts_with('0') &&
         argument.size() <= kDigitsThatExcelKeeps;
}

std::string FormulaLiteral(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) literal.append(c == '"' ? 2 : 1, c);
  return literal + '"';
}

// An empty argument is left out, but keeps its place.
std::string Compose(std::string_view pinboard, std::span<const std::string> arguments,
                    void (*append)(std::string& formula, std::string_view argument)) {
  std::string formula = "=pinboard(" + FormulaLiteral(pinboard);
  for (const std::string& argument : arguments) {
    formula += ',';
    if (!argument.empty()) append(formula, argument);
  }
  return formula + ')';
}

void PinboardFormula_AppendArg(std::string& formula, std::string_view argument) {
  const bool bare = IsPlainNumber(argument) || PinboardFormula_ResolveRefQueued(argument);
  formula += bare ? std::string(argument) : FormulaLiteral(argument);
}

// The text that Excel would hand to a function that refers to the cell.
std::string ReferencedText(std::string_view reference) {
  // The "!" names the sheet in front.
  const ExcelValue cell = CallExcel(xlfEvaluate, TextOper(L'!' + WidenBytes(reference)));
  return WideToUtf8(TextOf(CallExcel(xlCoerce, cell, IntOper(xltypeStr))));
}

void PinboardFormula_EvaluateArg(std::string& formula, std::string_view argument) {
  const bool is_reference = PinboardFormula_ResolveRefDirect(argument);
  formula += FormulaLiteral(is_reference ? ReferencedText(argument) : argument);
}

}  // namespace

PinboardFormulaParts PinboardFormula_ReadParts(const JsonValue& object) {
  PinboardFormulaParts parts{.pinboard = Json_GetString(object, "pinboard")};
  for (size_t i = 0; i < parts.arguments.size(); ++i) {
    parts.arguments[i] = Json_GetString(object, kParameterNames[i]);
  }
  return parts;
}

bool PinboardFormula_ResolveRefQueued(std::string_view token) {
  if (!IsReferenceCandidate(token)) return false;
  const std::string request = "{\"indirect\":\"" + std::string(token) + "\"}";
  const uint32_t type = TheExcelCallQueue().Call(request, WhileClosed::GiveUp).xltype;
  return type == xltypeSRef || type == xltypeRef;
}

std::string PinboardFormula_Build(const PinboardFormulaParts& parts) {
  if (parts.pinboard.empty()) return {};
  std::span<const std::string> given = parts.arguments;
  while (!given.empty() && given.back().empty()) given = given.first(given.size() - 1);
  return Compose(parts.pinboard, given, PinboardFormula_AppendArg);
}

bool PinboardFormula_ResolveRefDirect(std::string_view token) {
  return IsReferenceCandidate(token) &&
         IsReference(CallExcel(xlfIndirect, TextOper(WidenBytes(token))));
}

ExcelValue PinboardFormula_Try(const PinboardFormulaParts& parts) {
  const std::wstring formula =
      Utf8ToWide(Compose(parts.pinboard, parts.arguments, PinboardFormula_EvaluateArg));
  if (formula.size() > kMaxFormulaLength) return {};
  return CallExcel(xlfEvaluate, TextOper(formula));
}

}  // namespace quorvanta
