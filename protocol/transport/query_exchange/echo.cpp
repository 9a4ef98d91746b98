#include "protocol/transport/query_exchange/echo.h"

#include "protocol/transport/query_exchange/request.h"
#include "protocol/transport/query_exchange/ring.h"
#include "protocol/transport/query_exchange/service_rings.h"

namespace quorvanta {
namespace {

bool StandsInRing(const QueryExchangeArea& area, const QueryExchangeEcho& echo) {
  using Mode = QueryExchangeEcho::Mode;
  const std::optional<RingView> ring = RequestRingOf(area);
  ZarnLibClient record;
  if (!ring || !QueryExchangeRing_Peek(*ring, echo.position, record)) return false;

  const std::string_view found = AsText(record.GetTxBuffer());
  const std::string_view expected = AsText(echo.client->GetTxBuffer());
  if (echo.mode == Mode::Unchanged) return found == expected;

  const size_t from = echo.compare_length ? kVerbSize : kPacketHeaderSize;
  return found.starts_with(echo.mode == Mode::Working ? kWorkingVerb : kStartedVerb) &&
         found.size() == expected.size() && found.size() >= from &&
         found.substr(from) == expected.substr(from);
}

bool StandsByState(const QueryExchangeEcho& echo) {
  using State = QueryExchangeEcho::State;
  if (echo.current_id != echo.expected_id) return false;
  const State state = echo.state;
  if (state == State::Owned) return echo.owner_process == GetCurrentProcessId();
  return state == State::Queued || state == State::Running;
}

}  // namespace

bool QueryExchangeRequest::IsEcho(const QueryExchangeArea& area, const QueryExchangeEcho& echo) {
  return echo.satisfied || (echo.client ? StandsInRing(area, echo) : StandsByState(echo));
}

}  // namespace quorvanta
