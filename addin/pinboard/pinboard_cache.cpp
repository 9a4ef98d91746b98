#include "addin/pinboard/pinboard_cache.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

// The pinboards whose first parameter is an id.
constexpr std::string_view kTextsById[] = {"product.description", "department.description"};
constexpr std::string_view kNumbersById[] = {"product.onhand", "product.reorderlevel",
                                             "product.currentcost"};

// Sheets are filled down past their last id, and those rows need no server. Null for other queries.
ResultBlock AnswerWithoutId(const PinboardQuery& query) {
  if (LeadingInt(query.parameters.front()) != 0) return nullptr;
  const auto is_asked = [&query](std::string_view name) { return EqualsNoCase(name, query.name); };
  if (std::ranges::any_of(kTextsById, is_asked)) return TextResult("");
  if (std::ranges::any_of(kNumbersById, is_asked)) return NumberResult(0);
  return nullptr;
}

// Eight bytes at a time, and the length with the last of them, so that texts that end in zeros
// differ from shorter ones.
uint64_t HashOfText(uint64_t hash, std::string_view text) {
  constexpr uint64_t kMultiplier = 0x9E37'79B9'7F4A'7C15;
  const auto mix = [&hash](uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  };
  for (; text.size() >= sizeof(uint64_t); text.remove_prefix(sizeof(uint64_t))) {
    uint64_t word;
    std::memcpy(&word, text.data(), sizeof word);
    mix(word);
  }
  uint64_t last = uint64_t{text.size()} << 56;
  if (!text.empty()) std::memcpy(&last, text.data(), text.size());
  mix(last);
  return hash;
}

}  // namespace

PinboardCache::StoredQuery::StoredQuery(const PinboardQuery& query) {
  const std::array texts = TextsOf(query);
  for (size_t i = 0; i < texts.size(); ++i) {
    texts_ += texts[i];
    lengths_[i] = static_cast<uint32_t>(texts[i].size());
  }
}

bool PinboardCache::StoredQuery::operator==(const PinboardQuery& query) const {
  std::string_view rest = texts_;
  for (size_t i = 0; const std::string_view text : TextsOf(query)) {
    if (text.size() != lengths_[i++] || !rest.starts_with(text)) return false;
    rest.remove_prefix(text.size());
  }
  return true;
}

size_t PinboardCache::QueryHash::operator()(const PinboardQuery& query) const {
  const std::array texts = TextsOf(query);
  return std::accumulate(texts.begin(), texts.end(), uint64_t{0}, HashOfText);
}

ResultBlock PinboardCache::Find(const PinboardRequest& request) const {
  const Answer* const answer = answers_.Find(request.query);
  const CachedValue* const latest =
      answer ? answer->latest.load(std::memory_order_acquire) : nullptr;
  return latest ? ResultOf(*latest) : nullptr;
}

void PinboardCache::Store(const PinboardRequest& request, CachedValue value) {
  Answer& answer = answers_.FindOrAdd(request.query);
  const CachedValue* const earlier =
      answer.latest.exchange(new CachedValue(std::move(value)), std::memory_order_acq_rel);
  if (!earlier) return;
  const ExclusiveLock keeping(replacing_);
  replaced_.emplace_back(earlier);
}

void PinboardCache_StoreInt(PinboardCache& cache, const PinboardRequest& request, int32_t number) {
  cache.Store(request, static_cast<double>(number));
}

void PinboardCache_StoreNumber(PinboardCache& cache, const PinboardRequest& request,
                               double number) {
  cache.Store(request, number);
}

void PinboardCache_StoreString(PinboardCache& cache, const PinboardRequest& request,
                               std::wstring text) {
  cache.Store(request, std::move(text));
}

bool Pinboard_AnswerShortCircuit(const PinboardCache& cache, PinboardRequest& request) {
  if (ResultBlock blank = AnswerWithoutId(request.query)) {
    ++request.stats.short_circuit;
    PinboardRequest_Deliver(request, std::move(blank));
    return true;
  }
  if (ResultBlock cached = cache.Find(request)) {
    ++request.stats.cache;
    PinboardRequest_Deliver(request, std::move(cached));
    return true;
  }
  return false;
}

}  // namespace quorvanta
