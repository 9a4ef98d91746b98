// Calls that could not be answered at once. A request belongs to one thread at a time; any thread
// may use the pool.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/excel/async_call.h"

namespace quorvanta {

class SelectionField;

enum class RequestKind { Value, Bulk };

struct BulkColumn {
  std::string name;  // As the call spelt it.
  const SelectionField* field;
};

// Its fields belong to the query that it is queued on.
struct SelectionRequest {
  RequestKind kind = RequestKind::Value;

  // A value: `index` is a key of `key_field`, or a row number when there is none.
  const SelectionField* field = nullptr;
  const SelectionField* key_field = nullptr;
  std::string index;

  // A block.
  int32_t rows = 0;
  std::vector<BulkColumn> columns;

  std::optional<AsyncCall> call;
};

// Keeps the record for another call. A call that is still open is answered #NULL!, or dropped when
// its calculation is over.
void SelectionRequestPool_Release(SelectionRequest* request) noexcept;

struct RequestReleaser {
  void operator()(SelectionRequest* request) const { SelectionRequestPool_Release(request); }
};
using PooledRequest = std::unique_ptr<SelectionRequest, RequestReleaser>;

// A fresh request, with the call's handle tied to it.
PooledRequest SelectionRequestPool_Acquire(AsyncCall call);

}  // namespace quorvanta
