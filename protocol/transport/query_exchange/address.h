// The query exchange: a road that the add-in never takes.
#pragma once

#include "foundation/containers/byte_reader.h"

namespace quorvanta {

class QueryExchangeRequest;

// Where the reply to a request lies, whichever way it came. Good while the request lives.
class QueryExchangeAddress {
 public:
  void Bind(const QueryExchangeRequest& request);

  // Empty when there is no reply.
  ByteSpan Payload() const { return payload_; }

 private:
  ByteSpan payload_;
};

}  // namespace quorvanta
