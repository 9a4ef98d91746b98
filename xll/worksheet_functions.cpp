// The five worksheet functions. Excel calls them on its calculation threads with ANSI texts that
// last only until they return.

#include <string_view>

#include "addin/excel/async_call.h"
#include "addin/pinboard/pinboard.h"
#include "addin/selection/selection_functions.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/text/byte_scan.h"

namespace quorvanta {
namespace {

// An argument's text. A selection's text is some 70 bytes, whose end Wine's strlen would look
// for a byte at a time.
std::string_view ViewOfArgument(const char* text) {
  // A null argument becomes an empty view. The view owns nothing and is valid only while Excel's
  // text is, that is, until the worksheet function returns.
  return text ? TextBeforeZero(text) : std::string_view();
}

}  // namespace

extern "C" {

// The parameters must agree in number and order with the type text of kPinboard. Nothing is
// returned, since the function is asynchronous and its result goes to Excel by way of the handle.
void FuncPinboard(const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                  const char* p5, const char* p6, const char* row, const char* column,
                  const char* server_override, const XLOPER12* handle) {
  const PinboardQuery query{
      .name = ViewOfArgument(name),
      .parameters = {ViewOfArgument(p1), ViewOfArgument(p2), ViewOfArgument(p3), ViewOfArgument(p4),
                     ViewOfArgument(p5), ViewOfArgument(p6)},
      .row = ViewOfArgument(row),
      .column = ViewOfArgument(column)};
  // The query holds views of Excel's texts, so anything needed after this function returns must be
  // copied before then.
  RunGuarded([&] { AnswerPinboard(AsyncCall(*handle), query, ViewOfArgument(server_override)); });
}

void FuncDataSelect(const char* select, const char* filter_1, const char* filter_2,
                    const char* server_override, const XLOPER12* handle) {
  RunGuarded([&] {
    AnswerDataSelection(AsyncCall(*handle), ViewOfArgument(select), ViewOfArgument(filter_1),
                        ViewOfArgument(filter_2), ViewOfArgument(server_override));
  });
}

// The unnamed parameters have no effect on the answer but must stay: kValue declares eight texts
// before the handle, and dropping one would make another argument be read as the handle.
void FuncGetExtract(const char* selection, const char* field, const char* index,
                    const char* index_type, const char* /*presentation*/, const char* /*field_2*/,
                    const char* /*index_2*/, const char* /*index_type_2*/, const XLOPER12* handle) {
  RunGuarded([&] {
    AnswerValue(AsyncCall(*handle), ViewOfArgument(selection), ViewOfArgument(field),
                ViewOfArgument(index), ViewOfArgument(index_type));
  });
}

// The row count arrives as text, because kBulkValue declares it as C, and is passed on unparsed.
void FuncGetBulkArray(const char* selection, const char* rows, const char* columns,
                      const XLOPER12* handle) {
  RunGuarded([&] {
    AnswerBulkValue(AsyncCall(*handle), ViewOfArgument(selection), ViewOfArgument(rows),
                    ViewOfArgument(columns));
  });
}

// As in FuncGetExtract, the unnamed parameters keep the later ones in place: the selections are
// the sixth to eighth arguments and the handle the ninth.
void FuncDataSelectionEdit(const char* command, const char* /*rows*/, const char* /*key_field*/,
                           const char* /*data_field*/, const char* /*parameters*/,
                           const char* selection_1, const char* selection_2,
                           const char* selection_3, const XLOPER12* handle) {
  RunGuarded([&] {
    // An omitted selection stays in the array as an empty view, so the others keep their
    // positions. The array itself lasts only for this call.
    const std::string_view selections[] = {ViewOfArgument(selection_1), ViewOfArgument(selection_2),
                                           ViewOfArgument(selection_3)};
    AnswerSelectionEdit(AsyncCall(*handle), ViewOfArgument(command), selections);
  });
}

}  // extern "C"

}  // namespace quorvanta
