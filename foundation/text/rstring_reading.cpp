// RString: comparing, searching, numbers, parts and fields.
#include <algorithm>
#include <compare>

#include "foundation/text/ascii.h"
#include "foundation/text/fields.h"
#include "foundation/text/number_text.h"
#include "foundation/text/rstring.h"

namespace quorvanta {
namespace {

int SignOf(std::strong_ordering order) { return (order > 0) - (order < 0); }

int IndexOrNotFound(size_t position) {
  return position == std::string_view::npos ? RString::kNotFound : static_cast<int>(position);
}

size_t ClampedTo(std::string_view text, int count) {
  return static_cast<size_t>(std::clamp<ptrdiff_t>(count, 0, std::ssize(text)));
}

}  // namespace

int RString::Compare(const RString& other) const { return Compare(other.Share().View()); }

int RString::Compare(std::string_view other) const {
  const SharedLock lock(lock_);
  if (View().empty() != other.empty()) return 1;
  return SignOf(BeforeNul(View()) <=> BeforeNul(other));
}

int RString::Compare(const char* other) const { return Compare(ViewOf(other)); }

int RString::CompareNoCase(const char* other) const {
  const SharedLock lock(lock_);
  if (View().empty()) return other ? 1 : 0;
  if (ViewOf(other).empty()) return 1;
  return SignOf(LowerCased(c_str()) <=> LowerCased(other));
}

int RString::Find(const char* needle) const {
  const SharedLock lock(lock_);
  return View().empty() ? kNotFound : IndexOrNotFound(BeforeNul(View()).find(ViewOf(needle)));
}

int RString::FindOneOf(const char* set) const {
  const SharedLock lock(lock_);
  return IndexOrNotFound(BeforeNul(View()).find_first_of(ViewOf(set)));
}

bool RString::ContainsOnly(const char* set) const {
  const SharedLock lock(lock_);
  return View().find_first_not_of(ViewOf(set)) == std::string_view::npos;
}

bool RString::IsNumeric() const {
  const SharedLock lock(lock_);
  return IsDigits(View().starts_with('-') ? View().substr(1) : View());
}

int32_t RString::AsLong() const {
  const SharedLock lock(lock_);
  if (const std::optional<int32_t> cached = cached_long_) return *cached;
  const int32_t number = LeadingInt(View());
  cached_long_ = number;
  return number;
}

double RString::AsDouble() const { return LeadingDouble(Share().View()); }

MD5Digest RString::GetMD5() const { return MD5Of(Share().View()); }

RString RString::Left(int count) const {
  const SharedLock lock(lock_);
  return RString(View().substr(0, ClampedTo(View(), count)));
}

RString RString::Right(int count) const {
  const SharedLock lock(lock_);
  return RString(View().substr(View().size() - ClampedTo(View(), count)));
}

RString RString::Mid(int index) const {
  const SharedLock lock(lock_);
  return RString(View().substr(ClampedTo(View(), index)));
}

RString RString::SpanIncluding(const char* set) const {
  const SharedLock lock(lock_);
  return RString(View().substr(0, View().find_first_not_of(ViewOf(set))));
}

RString RString::SpanExcluding(const char* set) const {
  return RString(Before(Share().View(), ViewOf(set)));
}

RString RString::GetField(int index, const char* separators) const {
  return ExtractField(index, separators).text;
}

bool RString::GetField(int index, const char* separators, RString& field) const {
  const Field found = ExtractField(index, separators);
  field = found.text;
  return found.exists;
}

RString::Field RString::ExtractField(int index, const char* separators) const {
  const SharedLock lock(lock_);
  const std::optional<std::string_view> field = FieldAt(View(), index, ViewOf(separators));
  return {.text = RString(field.value_or("")), .exists = field.has_value()};
}

RString RString::GetAfterField(int count, const char* separators) const {
  return RString(AfterFields(Share().View(), count, ViewOf(separators)));
}

int RString::SplitToVector(std::vector<std::string>& fields, const char* separators) const {
  const SharedLock lock(lock_);
  const std::vector<std::string_view> found = SplitFields(View(), ViewOf(separators));
  for (const std::string_view field : found) fields.emplace_back(BeforeNul(field));
  return static_cast<int>(found.size());
}

}  // namespace quorvanta
