// From what the user typed into the wizard to a formula. All texts here are UTF-8.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "addin/excel/excel_api.h"
#include "addin/pinboard/pinboard_request.h"
#include "foundation/text/json_fwd.h"

namespace quorvanta {

// In UTF-16 units. A longer formula is refused, since what is left of a cut one may mean anything.
inline constexpr size_t kMaxFormulaLength = 1127;

struct PinboardFormulaParts {
  std::string pinboard;
  std::array<std::string, kParameterNames.size()> arguments;
};

// From the members "pinboard" and "p1" to "p6".
PinboardFormulaParts PinboardFormula_ReadParts(const JsonValue& object);

// --- On a connection thread. These wait for the wizard's timer. ---

// Whether Excel takes the token for a reference. False too when it could not be asked.
bool PinboardFormula_ResolveRefQueued(std::string_view token);

// The formula for the cell, in which numbers and references stand bare and all else is quoted.
// Empty without a pinboard name.
std::string PinboardFormula_Build(const PinboardFormulaParts& parts);

// --- On Excel's thread ---

bool PinboardFormula_ResolveRefDirect(std::string_view token);

// What that formula would give now. An error value when it is too long.
ExcelValue PinboardFormula_Try(const PinboardFormulaParts& parts);

}  // namespace quorvanta
