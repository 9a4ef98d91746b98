#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/text/md5.h"
#include "foundation/text/normalise.h"
#include "foundation/text/printf_format.h"
#include "foundation/text/rstring_buffer.h"

namespace quorvanta {

class ZarnLibValue;

// The library's byte string. Copies share one block until one of them is changed.
//
// Any thread may use any string. The exception is what points into the text (c_str, GetBuffer, View
// and the conversions): it is good only until the string next changes, so a thread that does not
// own a string copies it first. No operation holds two strings' locks at once.
//
// The text may hold NUL bytes. Comparing, searching and reading numbers stop at the first of them.
// A null C string counts as empty. A failed allocation throws std::bad_alloc.
class RString {
 public:
  static constexpr int kDefaultGrowStep = 100;
  static constexpr int kDefaultReplaceCount = 5000;
  static constexpr int kNotFound = -1;
  static constexpr int kFileFailed = -1;

  // These stay with the object: neither copying nor assigning passes them on.
  struct Options {
    int grow_step = kDefaultGrowStep;  // Spare room in a new block; appending adapts it.
    bool trim_by_offset = false;       // TrimLeft leaves the remaining bytes where they are.
    bool utf8 = false;                 // MakeLower maps letters beyond ASCII.
  };

  struct Field;

  RString() = default;
  explicit RString(const Options& options);
  RString(const char* text) { Assign(text); }
  RString(const char* bytes, int count) { Assign(bytes, count); }
  explicit RString(std::string_view text) { Assign(text); }
  explicit RString(const ZarnLibValue& value);
  RString(const RString& other) noexcept : buffer_(other.Share()) {}
  RString& operator=(const RString& other) noexcept;

  // Reading.
  std::string_view View() const { return buffer_.View(); }
  operator std::string_view() const { return View(); }
  const char* c_str() const { return View().data(); }
  explicit operator const char*() const { return c_str(); }
  const char* GetBuffer() const { return buffer_ ? c_str() : nullptr; }  // Null without a block.
  int GetLength() const;
  int GetCapacity() const;
  bool IsEmpty() const { return GetLength() == 0; }
  char GetAt(int index) const;  // NUL when out of range.

  // Replacing the text. The source may be part of this string.
  void Assign(std::string_view text);
  void Assign(const char* text);
  void Assign(const char* bytes, int count);
  void Assign(const char* begin, const char* end);
  void AssignValue(const ZarnLibValue& value);
  // An output of more than 3,000,000 bytes leaves the text as it was.
  QUORVANTA_PRINTF_FORMAT(2, 3) void Format(const char* format, ...);

  // Appending. The source may be part of this string.
  void Append(std::string_view text);
  void Append(const char* bytes, int count);
  void AppendIfNotEmpty(const char* text);
  RString& operator+=(const RString& other);
  RString& operator+=(std::string_view text);
  RString& operator+=(const char* text);
  RString& operator+=(char byte);

  // The block.
  void Detach();     // Stops sharing it.
  void Empty();      // Drops the text and keeps the room.
  void Terminate();  // Restores the NUL behind the text.

  // Comparing, by unsigned bytes: -1, 0 or 1. An empty text and one that is not give 1 whichever
  // comes first, so this is no order to sort by.
  int Compare(const RString& other) const;
  int Compare(std::string_view other) const;
  int Compare(const char* other) const;
  // An empty text equals null alone, not "".
  int CompareNoCase(const char* other) const;
  bool operator==(const RString& other) const { return Compare(other) == 0; }
  bool operator==(std::string_view other) const { return Compare(other) == 0; }
  bool operator==(const char* other) const { return Compare(other) == 0; }

  // Searching and testing. Nothing is found in an empty text.
  int Find(const char* needle) const;
  int FindOneOf(const char* set) const;
  bool ContainsOnly(const char* set) const;
  bool IsNumeric() const;  // Digits, with or without a minus sign before them.
  int32_t AsLong() const;
  double AsDouble() const;
  MD5Digest GetMD5() const;

  // Parts. Counts and indexes are brought into range.
  RString Left(int count) const;
  RString Right(int count) const;
  RString Mid(int index) const;
  RString SpanIncluding(const char* set) const;
  RString SpanExcluding(const char* set) const;

  // Fields, as fields.h counts them. One that does not exist reads as empty.
  RString GetField(int index, const char* separators) const;
  bool GetField(int index, const char* separators, RString& field) const;
  Field ExtractField(int index, const char* separators) const;
  RString GetAfterField(int count, const char* separators) const;
  // Adds to `fields`, and returns how many it added.
  int SplitToVector(std::vector<std::string>& fields, const char* separators) const;

  // Changing the text.
  void SetAt(int index, char byte);  // Does nothing when out of range.
  void TrimLeft();
  void TrimRight();
  void MakeUpper();
  void MakeLower();
  void MakeSentenceCase();
  void MakeTitleCase();
  void Reverse();
  void Replace(const char* find, const char* replacement, int max_count = kDefaultReplaceCount);
  void UrlDecode();
  void Base64Encode();
  void Normalise(const NormaliseOptions& options);

  // Appends the file to the text. The text's new length, or kFileFailed.
  int LoadFromFile(const char* path);
  // The number of bytes written, or kFileFailed.
  int SaveToFile(const char* path) const;
  int SaveToFile(const wchar_t* path) const;

 private:
  // The text as it is now. It stays so, and needs no lock, for as long as the reference is kept.
  RStringBuffer Share() const;

  // Calls `edit(buffer_)` on a block of our own, unless the text is empty.
  template <typename Editor>
  void Edit(Editor edit);
  // Replaces the text by `rewrite(text)`, unless it is empty.
  template <typename Rewriter>
  void Rewrite(Rewriter rewrite);

  // These need the exclusive lock.
  void AssignLocked(std::string_view text);
  void DetachLocked();
  RStringBuffer AllocateWithSpareRoom(size_t length);
  void AdaptGrowStep();

  const bool trim_by_offset_ = false;
  const bool utf8_ = false;

  mutable SlimLock lock_;
  int grow_step_ = kDefaultGrowStep;
  RStringBuffer buffer_;
  // Atomic because readers fill it, under the shared lock.
  mutable std::atomic<std::optional<int32_t>> cached_long_;
};

struct RString::Field {
  RString text;
  bool exists = false;
};

}  // namespace quorvanta
