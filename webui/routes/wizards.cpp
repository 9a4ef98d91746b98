/*
 * Gives the wizards' pages their data as JSON and applies what the pinboard page posts back. Each
 * route looks up the current session of its wizard, and the reads answer with an error message
 * when there is none. WizardData writes the frame that both reads share, and Apply carries a
 * posted change into the pinboard session.
 */
#include "webui/routes/wizards.h"

#include "addin/config/addin_context.h"
#include "addin/config/json_readers.h"
#include "foundation/text/code_page.h"
#include "webui/bridge/pinboard_formula.h"
#include "webui/bridge/wizard_sessions.h"
#include "webui/http/web_response.h"

namespace quorvanta {
namespace {

// write_members runs while the "data" object is open, so it adds members beside the two levels and
// must close any array it starts.
template <typename WriteMembers>
std::string WizardData(WriteMembers write_members) {
  JsonWriter json;
  json.StartObject();
  json.StartObject("data");
  json.Member("plevel", kBuildNumber);
  json.Member("rlevel", TheAddinContext().using_report_level.load());
  write_members(json);
  json.EndObject();
  json.EndObject();
  return json.Text();
}

// A change without "close" leaves the wizard open.
bool Json_GetCloseFlag(const JsonValue& change) { return Json_GetInt(change, "close", 0) != 0; }

void Apply(const JsonValue& change, PinboardWizardSession& wizard) {
  // A finished formula wins over parts to build one from, when a change holds both.
  if (FindMember(change, "formula")) {
    wizard.SetEditedFormula(Utf8ToWide(Json_GetString(change, "formula")));
  } else if (FindMember(change, "pinboard")) {
    // Building takes a while, and a wizard that ends meanwhile must not write an earlier formula.
    wizard.SetEditedFormula({});
    wizard.SetEditedFormula(Utf8ToWide(PinboardFormula_Build(PinboardFormula_ReadParts(change))));
  }
  // Comes last, so that one post can set the formula and accept it.
  if (Json_GetCloseFlag(change)) wizard.Accept();
}

}  // namespace

std::string PinboardWizard_ToJson() {
  const auto wizard = TheCurrentWizards().pinboard.Get();
  if (!wizard) return R"({"errormessage":"Pinboard Wizard not active"})";
  return WizardData([&](JsonWriter& json) {
    json.Member("cell", wizard->Cell());
    json.Member("srcformula", wizard->SourceFormula());
  });
}

int PinboardWizard_SetFromJson(std::string_view body) {
  const auto wizard = TheCurrentWizards().pinboard.Get();
  if (JsonDocument change; wizard && ParseJson(body, change)) Apply(change, *wizard);
  return kHttpBadRequest;
}

std::string UploadWizard_ToJson() {
  const auto wizard = TheCurrentWizards().upload.Get();
  if (!wizard) return R"({"errormessage":"Upload Wizard not active"})";
  return WizardData([&](JsonWriter& json) {
    // Sent as text, since a JavaScript number holds whole numbers exactly only up to 2^53.
    json.Member("sheetid", std::to_string(wizard->sheet_id));
    json.Member("sheetname", wizard->sheet_name);
    json.StartArray("rows");
    // An array for each row: two rows of two cells give [["a","b"],["c","d"]].
    for (const std::vector<std::wstring>& row : wizard->rows) {
      json.StartArray();
      for (const std::wstring& text : row) json.Value(text);
      json.EndArray();
    }
    json.EndArray();
  });
}

}  // namespace quorvanta
