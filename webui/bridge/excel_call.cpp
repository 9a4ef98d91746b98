/*
 * Carries a page's JSON request to Excel and the answer back. WebServer_HandleExcelCall checks the
 * body and waits in the queue; ExcelCall_Execute parses the text again on Excel's side and lets
 * three helpers write into one reply object, each adding nothing when its member is absent.
 */
#include "webui/bridge/excel_call.h"

#include "addin/config/json_readers.h"
#include "addin/excel/excel_api.h"
#include "addin/excel/xloper_text.h"
#include "webui/bridge/pinboard_formula.h"

namespace quorvanta {
namespace {

TextOper MemberText(const JsonValue& object, std::string_view name) {
  return TextOper(Utf8ToWide(Json_GetString(object, name)));
}

// The cell that the text names. When that holds the address of another, the other one.
ExcelValue FindCell(const XLOPER12& text, const XLOPER12& active_cell) {
  ExcelValue cell = CallExcel(xlfTextref, text, active_cell);
  if (TypeOf(cell) != xltypeRef) return CallExcel(xlfIndirect, text);
  // If B2 holds the text "C7", this gives C7, which is then read; if B2 holds 5, it gives no
  // reference and B2 itself stands.
  ExcelValue target = CallExcel(xlfIndirect, cell);
  return std::move(IsReference(target) ? target : cell);
}

void ReadCell(const JsonValue& request, const XLOPER12& active_cell, JsonWriter& reply) {
  const JsonValue* const wanted = FindMember(request, "readcell");
  if (!wanted) return;

  // From here each path must write exactly one value, or the reply is not valid JSON.
  reply.Key("readcell");
  if (wanted->IsArray()) {
    reply.StartArray();
    return reply.EndArray();
  }
  const ExcelValue cell = FindCell(MemberText(request, "readcell"), active_cell);
  XlOper_WriteJson(reply, IsReference(cell) ? CallExcel(xlCoerce, cell) : ExcelValue());
}

// Gives the type that it wrote, or 0.
uint32_t Indirect(const JsonValue& request, JsonWriter& reply) {
  if (!FindMember(request, "indirect")) return 0;

  const uint32_t type = TypeOf(CallExcel(xlfIndirect, MemberText(request, "indirect")));
  reply.StartObject("indirect");
  reply.Member("xltype", type);
  reply.EndObject();
  return type;
}

void TryFormula(const JsonValue& request, JsonWriter& reply) {
  const JsonValue* const parts = FindMember(request, "tryformula");
  if (!parts || !parts->IsObject()) return;

  reply.Key("tryformula");
  XlOper_WriteJson(reply, PinboardFormula_Try(PinboardFormula_ReadParts(*parts)));
}

}  // namespace

ExcelCallOutcome WebServer_HandleExcelCall(std::string_view body) {
  JsonDocument request;
  // A malformed body gets the default outcome, kHttpBadRequest, at once instead of waiting for
  // Excel.
  if (!ParseJson(body, request) || !request.IsObject()) return {};
  return TheExcelCallQueue().Call(std::string(body), WhileClosed::Wait);
}

ExcelCallOutcome ExcelCall_Execute(std::string_view request, const XLOPER12& active_cell) {
  JsonDocument members;
  if (!ParseJson(request, members) || !members.IsObject()) return {};

  JsonWriter reply;
  reply.StartObject();
  ReadCell(members, active_cell, reply);
  // Also returned beside the reply, so that PinboardFormula_ResolveRefQueued can read the type
  // without parsing JSON.
  const uint32_t xltype = Indirect(members, reply);
  TryFormula(members, reply);
  reply.EndObject();
  return {.status = kHttpOk, .reply = reply.Text(), .xltype = xltype};
}

}  // namespace quorvanta
