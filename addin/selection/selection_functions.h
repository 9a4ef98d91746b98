// The four worksheet functions over data selections. Excel's calculation threads call them, and
// each sees to it that the call is answered. The texts need last only until they return.
#pragma once

#include <span>
#include <string_view>

#include "addin/excel/async_call.h"

namespace quorvanta {

// QuorvantaDataSelection: the display text of the calling cell's selection, made if need be.
void AnswerDataSelection(AsyncCall call, std::string_view select, std::string_view filter_1,
                         std::string_view filter_2, std::string_view server_override);

// QuorvantaValue. `selection`, here and below, is the text of a selection's cell or a shortcut.
void AnswerValue(AsyncCall call, std::string_view selection, std::string_view field,
                 std::string_view index, std::string_view index_type);

// QuorvantaBulkValue.
void AnswerBulkValue(AsyncCall call, std::string_view selection, std::string_view rows,
                     std::string_view columns);

// QuorvantaDataSelectionEdit. Its one command checks the selections and compares nothing.
void AnswerSelectionEdit(AsyncCall call, std::string_view command,
                         std::span<const std::string_view> selections);

}  // namespace quorvanta
