#pragma once

#include <string_view>

#include "addin/excel/async_call.h"
#include "addin/pinboard/pinboard_request.h"

namespace quorvanta {

// The worksheet function Pinboard: one value that a data server computes. It answers at once when
// it can, and otherwise leaves the call to a worker. Runs on the thread that Excel called.
void AnswerPinboard(AsyncCall call, const PinboardQuery& query, std::string_view server_override);

}  // namespace quorvanta
