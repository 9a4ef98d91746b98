/*
 * Fetches the text of a DNS TXT record and picks from it what one update channel offers.
 * AutoUpdate_ThreadProc passes the text of the query, or of its replacement, to
 * ParseVersionRecord. A failed query gives an empty text, which parses to an offer of zeros.
 */
#include "addin/update/version_record.h"

#include "foundation/system/win32.h"

#include <windns.h>

#include <optional>

#include "foundation/system/unique_handle.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

// What lies beyond these limits is ignored without an error.
constexpr int kMaxItems = 90;
constexpr int kMaxPairsPerItem = 500;

void FreeDnsRecords(DNS_RECORDW* records) { DnsFree(records, DnsFreeRecordList); }
using DnsRecords = UniqueResource<DNS_RECORDW*, FreeDnsRecords>;

std::optional<std::string_view> ChannelName(ReleaseType release_type) {
  switch (release_type) {
    case ReleaseType::All:
      return "all";
    case ReleaseType::Dev:
      return "dev";
    case ReleaseType::Alpha:
      return "alpha";
    case ReleaseType::Beta:
      return "beta";
    case ReleaseType::LongTerm1:
      return "lt1";
    case ReleaseType::LongTerm2:
      return "lt2";
  }
  // The setting is cast from a plain integer, so a value such as 5 matches no case and ends here.
  return std::nullopt;
}

void ReadPairs(std::string_view pairs, UpdateOffer& offer) {
  for (int count = 0; count < kMaxPairsPerItem && !pairs.empty(); ++count) {
    // `value` starts as the whole pair: "d=241002" is split into the key "d" and what is left,
    // "241002". Unknown keys are skipped, and a repeated key overwrites the earlier value.
    std::string_view value = TakeField(pairs, ";");
    const std::string_view key = TakeField(value, "=");
    if (EqualsNoCase(key, "d")) offer.build = LeadingInt(value);
    if (EqualsNoCase(key, "r")) offer.report_level = LeadingDouble(value);
  }
}

}  // namespace

std::string QueryVersionRecord(std::string_view name) {
  DnsRecords answer;
  if (DnsQuery_W(Utf8ToWide(name).c_str(), DNS_TYPE_TEXT, DNS_QUERY_STANDARD, nullptr, answer.Put(),
                 nullptr) != ERROR_SUCCESS) {
    return {};
  }
  for (const DNS_RECORDW* record = answer.Get(); record; record = record->pNext) {
    // Just the first string of a record is read, so the channels must all fit in it.
    if (record->wType != DNS_TYPE_TEXT || record->Data.TXT.dwStringCount == 0) continue;
    const wchar_t* text = record->Data.TXT.pStringArray[0];
    if (text && *text) return WideToAnsi(text);
  }
  return {};
}

UpdateOffer ParseVersionRecord(std::string_view text, ReleaseType release_type) {
  const std::optional<std::string_view> channel = ChannelName(release_type);
  if (!channel) return {};

  UpdateOffer offer;
  for (int count = 0; count < kMaxItems && !text.empty(); ++count) {
    const std::string_view item = TakeField(text, "|");
    // The search goes on after a match: "beta:d=5|beta:r=2" gives build 5 and level 2.
    if (EqualsNoCase(Before(item, ":"), *channel)) ReadPairs(After(item, ":"), offer);
  }
  return offer;
}

}  // namespace quorvanta
