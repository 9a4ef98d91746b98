// The five worksheet functions. Excel calls them on its calculation threads with ANSI texts that
// last only until they return.

#include "addin/excel/async_call.h"
#include "addin/pinboard/pinboard.h"
#include "addin/selection/selection_functions.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/text/ascii.h"

namespace quorvanta {

extern "C" {

void FuncPinboard(const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                  const char* p5, const char* p6, const char* row, const char* column,
                  const char* server_override, const XLOPER12* handle) {
  const PinboardQuery query{
      .name = ViewOf(name),
      .parameters = {ViewOf(p1), ViewOf(p2), ViewOf(p3), ViewOf(p4), ViewOf(p5), ViewOf(p6)},
      .row = ViewOf(row),
      .column = ViewOf(column)};
  RunGuarded([&] { AnswerPinboard(AsyncCall(*handle), query, ViewOf(server_override)); });
}

void FuncDataSelect(const char* select, const char* filter_1, const char* filter_2,
                    const char* server_override, const XLOPER12* handle) {
  RunGuarded([&] {
    AnswerDataSelection(AsyncCall(*handle), ViewOf(select), ViewOf(filter_1), ViewOf(filter_2),
                        ViewOf(server_override));
  });
}

void FuncGetExtract(const char* selection, const char* field, const char* index,
                    const char* index_type, const char* /*presentation*/, const char* /*field_2*/,
                    const char* /*index_2*/, const char* /*index_type_2*/, const XLOPER12* handle) {
  RunGuarded([&] {
    AnswerValue(AsyncCall(*handle), ViewOf(selection), ViewOf(field), ViewOf(index),
                ViewOf(index_type));
  });
}

void FuncGetBulkArray(const char* selection, const char* rows, const char* columns,
                      const XLOPER12* handle) {
  RunGuarded([&] {
    AnswerBulkValue(AsyncCall(*handle), ViewOf(selection), ViewOf(rows), ViewOf(columns));
  });
}

void FuncDataSelectionEdit(const char* command, const char* /*rows*/, const char* /*key_field*/,
                           const char* /*data_field*/, const char* /*parameters*/,
                           const char* selection_1, const char* selection_2,
                           const char* selection_3, const XLOPER12* handle) {
  RunGuarded([&] {
    const std::string_view selections[] = {ViewOf(selection_1), ViewOf(selection_2),
                                           ViewOf(selection_3)};
    AnswerSelectionEdit(AsyncCall(*handle), ViewOf(command), selections);
  });
}

}  // extern "C"

}  // namespace quorvanta
