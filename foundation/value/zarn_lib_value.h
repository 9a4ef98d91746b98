#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/containers/byte_reader.h"
#include "foundation/text/json_fwd.h"
#include "foundation/value/calendar_time.h"
#include "foundation/value/format_options.h"
#include "foundation/value/value_kind.h"

struct _SYSTEMTIME;
struct tagVARIANT;

namespace quorvanta {

class RDateTime;
struct TypedField;

// The typed value of the data protocol: a null, a number, a date, a text or a byte string.
// Numbers, dates and short texts never allocate. No operation reports an error: what is no number
// converts to 0, and what cannot be shown gives the empty text. Belongs to one thread.
class ZarnLibValue {
 public:
  static constexpr size_t kMaxInlineLength = 231;

  // Not defaulted, which would have `ZarnLibValue{}` zero all the inline bytes.
  ZarnLibValue() {}
  ZarnLibValue(const ZarnLibValue& other) { *this = other; }
  ZarnLibValue(ZarnLibValue&& other) noexcept { *this = std::move(other); }
  ZarnLibValue& operator=(const ZarnLibValue& other);
  ZarnLibValue& operator=(ZarnLibValue&& other) noexcept;
  ~ZarnLibValue() { ReleaseBytes(); }

  // Makes this a value that was never set.
  void Init() { Become(ZarnLibValueKind::Empty, ValueSubtype::None); }

  // Keeps the kind and the subtype: a number becomes 0 and a text empty.
  void Clear();
  void Free() { Clear(); }
  void Reset() { Clear(); }

  // Unlike assignment, gives texts and blobs the subtype Text and ignores bits and unknown kinds.
  void Copy(const ZarnLibValue& source);

  // Setters. The bytes given may be this value's own.
  void SetNull() { Become(ZarnLibValueKind::Null, ValueSubtype::None); }
  void SetInt32(int32_t number) {
    SetInteger(ZarnLibValueKind::Int32, ValueSubtype::Integer, number);
  }
  void SetInt64(int64_t number) {
    SetInteger(ZarnLibValueKind::Int64, ValueSubtype::Integer, number);
  }
  void SetMoney(int64_t scaled) {
    SetInteger(ZarnLibValueKind::Int64, ValueSubtype::Money, scaled);
  }
  void SetMoney(const int64_t* scaled) { SetMoney(*scaled); }
  void SetDouble(double number) { SetReal(ValueSubtype::Double, number); }
  void SetDate(double date) { SetReal(ValueSubtype::Date, date); }
  void SetText(std::string_view text, ValueSubtype subtype = ValueSubtype::Text) {
    SetStored(ZarnLibValueKind::Text, subtype, text);
  }
  void SetText(const char* text) { text ? SetText(std::string_view(text)) : SetNull(); }
  void SetBytes(ByteSpan bytes) { SetText(AsText(bytes), ValueSubtype::Bytes); }
  void SetEmptyBlob() { SetStored(ZarnLibValueKind::Blob, ValueSubtype::None, {}); }
  void SetSystemTimeNow();
  void SetSubtype(ValueSubtype subtype) { subtype_ = subtype; }

  // These keep a subtype that says how a date is shown (Date, UtcNow) and drop any other.
  void SetBrokenDownTime(const CalendarTime& time) {
    SetTime(ZarnLibValueKind::BrokenDownTime, time);
  }
  void SetSystemTime(const _SYSTEMTIME& time);
  void SetDateTime(const RDateTime& time);

  // Take the value of a packet field. `type` is the type byte without its long-form bit. False,
  // and no change, when the data is too short for its type.
  bool DecodeWireField(char type, ByteSpan data);
  bool SetTypedField(const TypedField& field);

  ZarnLibValueKind Kind() const { return kind_; }
  ValueSubtype Subtype() const { return subtype_; }
  bool IsNull() const {
    return kind_ == ZarnLibValueKind::Empty || kind_ == ZarnLibValueKind::Null;
  }
  bool IsInt64() const { return kind_ == ZarnLibValueKind::Int64; }
  bool IsInt32() const;  // Any integer, or a text of digits that is about that small.
  bool IsDate() const { return HoldsTime() || HasDateSubtype(); }
  bool IsTextLike() const { return HasTextSubtype() || kind_ == ZarnLibValueKind::Blob; }

  // The bytes of a text, a blob or a bit string; none for other values. A NUL follows the text.
  std::string_view GetText() const { return {size_ == 0 ? "" : StoredBytes(), size_}; }
  ByteSpan GetData() const { return size_ == 0 ? ByteSpan() : AsBytes(GetText()); }
  size_t GetLength() const { return kind_ == ZarnLibValueKind::Bits ? size_ * 8 : size_; }
  uint8_t GetFirstByte() const { return static_cast<uint8_t>(*GetText().data()); }

  // The same, but a number gives the bytes that it is stored in.
  ByteSpan GetDataByKind() const;
  size_t GetByteLength() const { return GetDataByKind().size(); }

  // Fills `buffer` from a null, a 32-bit integer, a text or a blob, as far as it goes.
  void CopyBytesTo(std::span<uint32_t> buffer) const;

  // Doubles are rounded, money and dates cut off. A date is an OLE Automation date.
  int32_t AsLong() const;
  int64_t AsInt64() const;
  double AsDouble() const;

  // The time of a date, whichever way it is stored.
  std::optional<CalendarTime> GetTime() const;

  // False, and no change, for a value that is no date, no double and no text of a date.
  bool ConvertToDate();
  void ConvertToText(const FormatOptions& options = {});

  // Comparisons. Compare tells whether two values are equal, whatever their kinds.
  bool EqualsSameKind(const ZarnLibValue& other) const;
  bool Compare(const ZarnLibValue& other) const;
  bool TextEquals(std::string_view text) const;  // In any case.
  bool StartsWithNoCase(const ZarnLibValue& start) const;
  uint32_t Hash() const;

  // Text forms.
  std::string FormatText(const FormatOptions& options = {}) const;
  std::string FormatIsoText(bool with_t = false) const;  // 2024-03-05T07:08:09
  std::string ToStdString() const { return FormatText(); }
  std::string FormatCompactDate() const;

  // The pictures are described in value_pictures.cpp.
  std::string FormatPicture(std::string_view picture, const FormatOptions& options = {}) const;
  std::string FormatNumberPicture(std::string_view picture) const;

  // The text form made safe for a page or a JSON document, as a text value.
  ZarnLibValue HtmlEscape() const;
  ZarnLibValue HtmlEscapeToUtf8() const;  // Reads the bytes as ISO 8859-1.
  ZarnLibValue JsonEncode() const;        // A number, or a string with its quotes.

  // Codings of the bytes.
  void Base32Decode();
  std::string GetMD5Hex() const;
  bool IsValidUtf8(size_t* first_bad_byte = nullptr) const;

  // Writes the compact column coding at the front of `space` and takes that much off it. False
  // when the value has no such coding or does not fit.
  bool EncodeCompact(std::span<uint8_t>& space) const;

  // OLE Automation. The caller clears the variant that it is given.
  void FromVariant(const tagVARIANT& variant);
  tagVARIANT ToVariant(bool allow_int64) const;

  // JSON. A member that is missing gives a null. WriteJson writes a member when it is given a name.
  enum class JsonNulls { Write, Skip };
  static ZarnLibValue InitFromJson(const JsonValue& json);
  static ZarnLibValue InitFromJsonMember(const JsonValue& object, std::string_view name);
  void FromJsonValue(const JsonValue& json);
  void FromJsonMember(const JsonValue& object, std::string_view name);
  JsonValue ToJsonValue(JsonAllocator& allocator) const;
  void WriteJson(JsonWriter& writer, std::string_view name = {},
                 JsonNulls nulls = JsonNulls::Write) const;

 private:
  bool HoldsInteger() const {
    return kind_ == ZarnLibValueKind::Int32 || kind_ == ZarnLibValueKind::Int64;
  }
  bool HoldsNumber() const { return HoldsInteger() || kind_ == ZarnLibValueKind::Double; }
  bool HoldsScaledMoney() const { return IsInt64() && subtype_ == ValueSubtype::Money; }
  bool HoldsDateNumber() const {
    return kind_ == ZarnLibValueKind::Double && subtype_ == ValueSubtype::Date;
  }
  bool HoldsQuantity() const { return HoldsNumber() && !HoldsDateNumber(); }
  bool HoldsTime() const {
    return kind_ == ZarnLibValueKind::BrokenDownTime || kind_ == ZarnLibValueKind::SystemTime;
  }
  bool HoldsTextOrBlob() const {
    return kind_ == ZarnLibValueKind::Text || kind_ == ZarnLibValueKind::Blob;
  }
  bool HoldsBytes() const { return HoldsTextOrBlob() || kind_ == ZarnLibValueKind::Bits; }
  bool HasDateSubtype() const {
    return subtype_ == ValueSubtype::Date || subtype_ == ValueSubtype::UtcNow;
  }
  bool HasTextSubtype() const {
    return subtype_ == ValueSubtype::Text || subtype_ == ValueSubtype::RawText ||
           subtype_ == ValueSubtype::TextLike;
  }

  template <typename Integer>
  Integer AsInteger() const;

  bool OwnsBlock() const { return size_ > kMaxInlineLength; }
  const char* StoredBytes() const { return OwnsBlock() ? data_.block : data_.bytes; }
  void FreeBlock();
  void AdoptData(const ZarnLibValue& other);
  void ReleaseBytes() {
    if (OwnsBlock()) FreeBlock();
    size_ = 0;
  }

  void Become(ZarnLibValueKind kind, ValueSubtype subtype) {
    ReleaseBytes();
    kind_ = kind;
    subtype_ = subtype;
  }
  void SetInteger(ZarnLibValueKind kind, ValueSubtype subtype, int64_t number) {
    Become(kind, subtype);
    data_.integer = number;
  }
  void SetReal(ValueSubtype subtype, double number) {
    Become(ZarnLibValueKind::Double, subtype);
    data_.real = number;
  }
  void SetTime(ZarnLibValueKind kind, const CalendarTime& time);
  void SetStored(ZarnLibValueKind kind, ValueSubtype subtype, std::string_view bytes);

  ZarnLibValueKind kind_ = ZarnLibValueKind::Empty;
  ValueSubtype subtype_ = ValueSubtype::None;
  size_t size_ = 0;  // Of the stored bytes; 0 for numbers and dates.
  union {
    int64_t integer;  // Both widths.
    double real;
    CalendarTime time;
    char bytes[kMaxInlineLength + 1];
    char* block;  // Owned.
  } data_;
};

}  // namespace quorvanta
