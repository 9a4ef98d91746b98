#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>

#include "addin/excel/async_call.h"
#include "addin/pinboard/pinboard_stats.h"

namespace quorvanta {

// As the server and the statistics know them.
inline constexpr std::array kParameterNames{"p1", "p2", "p3", "p4", "p5", "p6"};

// What a cell asks for, in ANSI. It owns none of its texts.
struct PinboardQuery {
  std::string_view name;
  std::array<std::string_view, kParameterNames.size()> parameters;
  std::string_view row;
  std::string_view column;  // Tells cached answers apart, but is never sent.
};

// Calls `visit` with each of the query's texts in turn: the name, the parameters, the row and the
// column. The query may be const or not.
inline constexpr size_t kQueryTextCount = kParameterNames.size() + 3;
template <typename Query, typename Visitor>
void ForEachText(Query& query, Visitor visit) {
  visit(query.name);
  for (auto& parameter : query.parameters) visit(parameter);
  visit(query.row);
  visit(query.column);
}

// One call of Pinboard on its way to an answer. It starts out borrowing Excel's arguments, so an
// answer from a cache copies nothing; one that has to wait moves into an ActivePinboard.
struct PinboardRequest {
  PinboardQuery query;
  PinboardStats& stats;
  AsyncCall call;
};

// A sum of the query's bytes, never 0. Many queries share one.
uint32_t PinboardRequest_Hash(const PinboardRequest& request);

// The query's texts joined with "|", each "|" and "\\" within them escaped. No two queries share
// one. It takes its room from `memory`.
std::pmr::string PinboardRequest_Key(
    const PinboardRequest& request,
    std::pmr::memory_resource* memory = std::pmr::get_default_resource());

// The path and query of the GET.
std::wstring PinboardRequest_BuildUrl(const PinboardRequest& request);

// Answers the call. False when nobody waits for the answer any more.
inline bool PinboardRequest_Deliver(PinboardRequest& request, ResultBlock answer) {
  return request.call.Answer(std::move(answer));
}

}  // namespace quorvanta
