#include "addin/pinboard/pinboard_exchange.h"

#include "addin/config/error_list.h"
#include "addin/pinboard/active_network_call.h"
#include "addin/pinboard/pinboard_reply.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

using namespace std::chrono_literals;

// Excel keeps calculating for as long as a silent server is waited for.
constexpr HttpTimeouts kTimeouts{.resolve = 0s, .connect = 60s, .send = 30s, .receive = 30s};

// A healthy server answers within a second, and a node that has not is given up for the next.
constexpr Milliseconds kWholeReplyWithin = 60s;

// Room for the longest text that a cell can hold in any of JSON's escapes (six bytes a character),
// with members beside it. A reply that never ends must not use up Excel's memory, nor 32 workers of
// a server more than 128 MiB.
constexpr size_t kLargestReply = 4 * 1024 * 1024;

// An idle connection to the node, or a new one. Null when none can be made, this time.
std::unique_ptr<HttpConnection> ServerNode_Connect(const ServerNode& node) {
  if (std::unique_ptr<HttpConnection> idle = node.Connections().Take()) return idle;
  std::optional<HttpConnection> opened = HttpConnection::Open(
      {.user_agent = L"Quorvanta Excel", .use_system_proxy = false, .timeouts = kTimeouts},
      *node.Endpoint());
  return opened ? std::make_unique<HttpConnection>(std::move(*opened)) : nullptr;
}

HttpResponse ServerNode_HttpRequest(const ServerNode& node, const PinboardRequest& request) {
  std::unique_ptr<HttpConnection> connection = ServerNode_Connect(node);
  if (!connection) return {};

  const HttpRequest get{.target = PinboardRequest_BuildUrl(request),
                        .headers = {node.AuthorizationHeader()},
                        .largest_response_body = kLargestReply,
                        .whole_within = kWholeReplyWithin};
  const ActiveNetworkCall listed(get.target);
  HttpResponse response = connection->Exchange(get);
  node.Connections().Give(std::move(connection));
  return response;
}

void ReportAddressOnce(const ServerNode& node) {
  if (!node.MarkAddressErrorReported()) return;
  ExcelErrors_Add(StringPrintf("Error %u decoding server URL of %s",
                               static_cast<unsigned>(node.AddressError()),
                               node.Settings().ip.c_str()));
}

// Null when the node gives no answer.
ResultBlock AskNode(const ServerNode& node, PinboardCache& cache, ActivePinboard& active) {
  if (!node.Endpoint()) {
    ReportAddressOnce(node);
    return nullptr;
  }

  const PinboardRequest& request = active.Request();
  const HttpResponse response = ServerNode_HttpRequest(node, request);
  if (!IsHttpSuccess(response.status)) {
    const std::string name(request.query.name);
    ExcelErrors_Add(StringPrintf("Pinboard HTTP=%d (%s)", response.status, name.c_str()));
    return nullptr;
  }

  if (response.too_large) {
    const std::string name(request.query.name);
    ExcelErrors_Add(StringPrintf("Pinboard reply larger than 4 MiB (%s)", name.c_str()));
  }
  ResultBlock answer =
      response.complete ? Pinboard_ParseResponse(response.body, request, cache) : nullptr;
  if (!answer) active.Note(RequestEvent::ReplyNotDecoded);
  return answer;
}

ResultBlock AskNodes(const ServerProfile& profile, PinboardCache& cache, ActivePinboard& active) {
  for (const auto& node : profile.Nodes()) {
    if (ResultBlock answer = AskNode(*node, cache, active)) return answer;
  }
  return nullptr;
}

}  // namespace

ResultBlock Pinboard_ExecuteHttp(const ServerProfile& profile, PinboardCache& cache,
                                 ActivePinboard& active) {
  PinboardRequest& request = active.Request();
  const TickTime start = TickClock::now();
  ResultBlock answer = AskNodes(profile, cache, active);
  request.stats.network_ms += (TickClock::now() - start).count();

  if (answer) {
    ++request.stats.network;
    return answer;
  }
  active.Note(RequestEvent::NoNodeAnswered);
  ++request.stats.error;
  return NullResult();
}

}  // namespace quorvanta
