/*
 * Answers a request without the server, either with a blank for an id of zero or with an answer
 * kept from an earlier exchange. Queries are filed as copies of their texts but looked up by the
 * caller's own views, so storing, comparing and hashing all have to walk the texts in the same
 * order.
 */
#include "addin/pinboard/pinboard_cache.h"

#include "foundation/text/number_text.h"
#include "foundation/text/text_hash.h"

namespace quorvanta {
namespace {

// Sheets are filled down past their last id, and those rows need no server. Null for other queries.
ResultBlock AnswerWithoutId(const PinboardRequest& request) {
  const KnownPinboard known = request.stats.known;
  // For any other pinboard the first parameter need not be an id, so a zero there says nothing
  // about the answer.
  if (known == KnownPinboard::Other || LeadingInt(request.query.parameters.front()) != 0) {
    return nullptr;
  }
  // The blank has the type that the pinboard answers with, so formulas that use the cell keep
  // working on a text or a number.
  return AnswersText(known) ? TextResult("") : NumberResult(0);
}

}  // namespace

PinboardCache::StoredQuery::StoredQuery(const PinboardQuery& query) {
  ForEachText(query, [this, i = 0](std::string_view text) mutable {
    texts_ += text;
    // The lengths keep the borders that joining loses: "ab", "c" and "a", "bc" both join to "abc",
    // but have lengths 2, 1 and 1, 2.
    lengths_[i++] = static_cast<uint32_t>(text.size());
  });
}

bool PinboardCache::StoredQuery::operator==(const PinboardQuery& query) const {
  bool same = true;
  const char* stored = texts_.data();
  ForEachText(query, [&, i = 0](std::string_view text) mutable {
    // Cut by the stored length, not by that of the text compared, so the pointer stays within the
    // stored texts even after a mismatch.
    const std::string_view mine(stored, lengths_[i++]);
    same = same && text == mine;
    stored += mine.size();
  });
  return same;
}

// Most of a query's texts are empty, and they cost nothing.
size_t PinboardCache::QueryHash::operator()(const PinboardQuery& query) const {
  uint64_t hash = 0;
  ForEachText(query, [&hash, place = size_t{0}](std::string_view text) mutable {
    if (!text.empty()) hash = HashOfText(hash, text, place);
    // Empty texts count as places too, so the same text in another parameter is hashed with
    // another place.
    ++place;
  });
  return hash;
}

ResultBlock PinboardCache::Find(const PinboardQuery& query) const {
  const CachedValue* const answer = answers_.Find(query);
  return answer ? ResultOf(*answer) : nullptr;
}

void PinboardCache::Store(const PinboardQuery& query, CachedValue value) {
  answers_.FindOrAdd(query, std::move(value));
}

void PinboardCache_StoreInt(PinboardCache& cache, const PinboardRequest& request, int32_t number) {
  cache.Store(request.query, static_cast<double>(number));
}

void PinboardCache_StoreNumber(PinboardCache& cache, const PinboardRequest& request,
                               double number) {
  cache.Store(request.query, number);
}

void PinboardCache_StoreString(PinboardCache& cache, const PinboardRequest& request,
                               std::wstring text) {
  cache.Store(request.query, std::move(text));
}

bool Pinboard_AnswerShortCircuit(const PinboardCache& cache, PinboardRequest& request) {
  // The blank comes first, as it needs no look-up. When neither applies, the request is left
  // undelivered for the caller.
  if (ResultBlock blank = AnswerWithoutId(request)) {
    ++request.stats.short_circuit;
    PinboardRequest_Deliver(request, std::move(blank));
    return true;
  }
  if (ResultBlock cached = cache.Find(request.query)) {
    ++request.stats.cache;
    PinboardRequest_Deliver(request, std::move(cached));
    return true;
  }
  return false;
}

}  // namespace quorvanta
