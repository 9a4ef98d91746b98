#include "addin/config/config_file.h"

#include <algorithm>
#include <optional>

#include "addin/config/error_list.h"
#include "foundation/system/file.h"
#include "foundation/system/win32.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr std::string_view kSmallestDocument = "{}";
constexpr Milliseconds kRetryPause{20};

// Past this many, the user has a folder to tidy, and the file is left where it is.
constexpr int kMostAsideNames = 1000;

bool IsOpenElsewhere(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Windows also denies access to a file that a scanner has open without sharing its deletion.
bool IsInUse(DWORD error) { return IsOpenElsewhere(error) || error == ERROR_ACCESS_DENIED; }

bool IsTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

// "config.json.unreadable", then "config.json.2.unreadable", and so on.
std::wstring AsideName(const std::wstring& path, int number) {
  const std::wstring serial = number == 1 ? L"" : L"." + std::to_wstring(number);
  return path + serial + L".unreadable";
}

// "line 3, column 7" of the byte at `offset`, in characters as an editor counts them.
std::string PlaceOf(std::string_view text, size_t offset) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  std::string_view line = before.substr(before.rfind('\n') + 1);
  TakePrefix(line, kByteOrderMark);
  const auto starts_character = [](unsigned char byte) { return (byte & 0xC0) != 0x80; };
  return StringPrintf("line %zu, column %zu",
                      static_cast<size_t>(std::ranges::count(before, '\n')) + 1,
                      static_cast<size_t>(std::ranges::count_if(line, starts_character)) + 1);
}

// Why a text is not a JSON object, or nothing when it is one.
std::optional<std::string> FaultOf(std::string_view text, JsonDocument& document) {
  JsonParseFailure failure;
  if (!ParseJson(text, document, &failure)) {
    if (failure.too_deep) return StringPrintf("it is nested more than %d deep", kMaxJsonDepth);
    return "it is not valid JSON at " + PlaceOf(text, failure.offset);
  }
  if (!document.IsObject()) return "it does not hold a JSON object";
  return std::nullopt;
}

std::string Sentences(std::string text, std::string_view more) {
  if (!more.empty()) text.append(". ").append(more);
  return text;
}

void ReportHeld(const std::wstring& path, std::string_view reason, std::string_view unread_means) {
  ExcelErrors_Add(Sentences(
      StringPrintf("Unable to read %s at opening: %.*s. It is left as it is, and nothing is saved "
                   "to it until the add-in is opened again",
                   WideToUtf8(path).c_str(), static_cast<int>(reason.size()), reason.data()),
      unread_means));
}

}  // namespace

FileFound ConfigFileReader::Read(const std::wstring& path, JsonDocument& document,
                                 std::string_view unread_means) {
  JsonDocument().Swap(document);

  std::optional<std::string> text;
  if (!WhileInUse([&] { return (text = ReadFileContents(path)).has_value(); })) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileFound::Missing;
    ReportHeld(
        path,
        IsOpenElsewhere(error) ? "another program has it open" : StringPrintf("error %lu", error),
        unread_means);
    return FileFound::Held;
  }
  if (text->size() < kSmallestDocument.size()) return FileFound::Empty;

  JsonDocument parsed;
  const std::optional<std::string> fault = FaultOf(*text, parsed);
  if (!fault) {
    document.Swap(parsed);
    return FileFound::Object;
  }
  return PutAside(path, *fault, unread_means);
}

FileFound ConfigFileReader::PutAside(const std::wstring& path, const std::string& fault,
                                     std::string_view unread_means) {
  for (int number = 1; number <= kMostAsideNames; ++number) {
    const std::wstring aside = AsideName(path, number);
    const auto rename = [&] {
      return MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH);
    };
    if (WhileInUse(rename)) {
      ExcelErrors_Add(Sentences(
          StringPrintf("%s was renamed to %s, since %s. The add-in goes on as without it",
                       WideToUtf8(path).c_str(), WideToUtf8(aside).c_str(), fault.c_str()),
          unread_means));
      return FileFound::PutAside;
    }
    if (!IsTaken(GetLastError())) break;
  }
  ReportHeld(
      path,
      StringPrintf("%s, and it could not be renamed (error %lu)", fault.c_str(), GetLastError()),
      unread_means);
  return FileFound::Held;
}

template <typename Attempt>
bool ConfigFileReader::WhileInUse(Attempt attempt) {
  for (;;) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    if (!IsInUse(error) || patience_ <= Milliseconds::zero()) {
      SetLastError(error);
      return false;
    }
    // The tick count moves in steps of about 16 ms, so a pause costs at least what it asked for.
    const TickTime start = TickClock::now();
    SleepFor(std::min(kRetryPause, patience_));
    patience_ -= std::max(TickClock::now() - start, kRetryPause);
  }
}

bool SaveConfigFile(const std::wstring& path, const JsonValue& contents) {
  const std::string text = ToJsonText(contents);
  if (ReplaceFileContents(path, text)) return true;
  ReportUnsavedFile(path);
  return false;
}

void ReportUnsavedFile(const std::wstring& path) {
  const DWORD error = GetLastError();
  ExcelErrors_Add(StringPrintf("Unable to save %s (error %lu)", WideToUtf8(path).c_str(), error));
}

}  // namespace quorvanta
