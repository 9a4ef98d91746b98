/*
 * Matches a request to a product table and answers it from there once the table is loaded. The
 * table is found or made by server, pinboard and location; a caller whose BeginLoading succeeds
 * starts the loader thread, and any other goes by the table's state. The outcome tells the caller
 * whether the request is done, should be offered again, is to await the table or must go to the
 * server.
 */
#include "addin/pinboard/auto_cache.h"

#include <algorithm>
#include <span>
#include <utility>

#include "addin/pinboard/product_loader.h"
#include "addin/pinboard/product_table.h"
#include "foundation/sync/growing_map.h"
#include "foundation/sync/thread.h"
#include "foundation/system/immortal.h"
#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

struct ProductQuestion {
  ProductFact fact;
  int32_t product;
  int32_t location = 0;
};

// Nothing for a query that no table can answer.
std::optional<ProductQuestion> QuestionOf(const PinboardRequest& request) {
  const PinboardQuery& query = request.query;
  const auto asks_no_more_than = [&query](size_t parameter_count) {
    // With a count of 2, parameters 0 and 1 may hold text and the rest must be empty. A further
    // parameter could change the answer in a way that the question does not carry.
    return std::ranges::all_of(std::span(query.parameters).subspan(parameter_count),
                               &std::string_view::empty);
  };
  const auto product = [&query] { return LeadingInt(query.parameters[0]); };

  switch (request.stats.known) {
    case KnownPinboard::ProductDescription:
      if (asks_no_more_than(1)) return {{ProductFact::Description, product()}};
      break;
    case KnownPinboard::ProductCurrentCost:
      if (asks_no_more_than(1)) return {{ProductFact::Cost, product()}};
      break;
    case KnownPinboard::ProductOnHand:
      // A stock level needs a positive location, since 0 stands for the tables that have none.
      if (const int32_t location = LeadingInt(query.parameters[1]);
          asks_no_more_than(2) && location > 0) {
        return {{ProductFact::OnHand, product(), location}};
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

// The tables of a pinboard on a server: one for every location, or a single one under 0.
struct TableKey {
  // Both pointers are compared and hashed by address, so a profile and its stats must stay where
  // they are for as long as the tables are in use.
  const ServerProfile* profile;
  const PinboardStats* pinboard;
  int32_t location;

  bool operator==(const TableKey&) const = default;
};

struct TableKeyHash {
  size_t operator()(const TableKey& key) const {
    const GrowingMapHash hash;
    return hash(std::pair(key.profile, key.pinboard)) * 31 + hash(key.location);
  }
};

// The fact is not part of the key because QuestionOf derives it from the pinboard's stats, which
// are.
ProductTable& ServerProfile_GetAutoCache(const TableKey& key, ProductFact fact) {
  static Immortal<GrowingMap<TableKey, ProductTable, TableKeyHash>> tables;
  return tables->FindOrAdd(key, fact);
}

void StartLoader(const PinboardLoaderJob& job) {
  // The thread gets its own copy of the job, as the caller's is a temporary. If no thread starts,
  // the loading is ended here, or stock requests would go on awaiting a table that nobody fills.
  if (!StartThread([job] { PinboardLoader_ThreadProc(job); })) job.table.EndLoading(std::nullopt);
}

}  // namespace

// A sheet asks for the stock of many products at once, so its stock requests await the table,
// which saves many exchanges. A description or a cost comes sooner from the server.
AutoCacheOutcome Pinboard_AnswerAutoCache(const ServerProfile& profile, PinboardRequest& request) {
  const std::optional<ProductQuestion> question = QuestionOf(request);
  if (!question) return {AutoCacheOutcome::AskTheServer};
  const auto [fact, product, location] = *question;

  ProductTable& table = ServerProfile_GetAutoCache({&profile, &request.stats, location}, fact);
  const bool worth_waiting = fact == ProductFact::OnHand;
  if (table.BeginLoading()) {
    StartLoader({fact, location, profile, table});
    // A description or cost that starts the loader is offered again; if the table is still loading
    // by then, it falls through to the server below.
    return {worth_waiting ? AutoCacheOutcome::AwaitTable : AutoCacheOutcome::Wait, &table};
  }

  const ProductTable::State state = table.CurrentState();
  if (state == ProductTable::State::Loaded) {
    // Only a delivery that returns true is counted, but the outcome is Answered either way.
    if (PinboardRequest_Deliver(request, table.Answer(product))) ++request.stats.auto_cache;
    return {AutoCacheOutcome::Answered};
  }
  if (worth_waiting && state == ProductTable::State::Loading) {
    return {AutoCacheOutcome::AwaitTable, &table};
  }
  return {AutoCacheOutcome::AskTheServer};
}

}  // namespace quorvanta
