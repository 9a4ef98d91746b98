/*
 * Serves the add-in's web pages by name and refreshes their cached copies. A request is checked by
 * name, then answered from the cache file, the update host or the resources of the module, in that
 * order. Downloads for requests go through the shared PageDownloads, while a refresh downloads on
 * the caller's thread and overwrites the cache.
 */
#include "webui/routes/web_pages.h"

#include <tuple>

#include "addin/config/addin_context.h"
#include "addin/config/update_host.h"
#include "foundation/system/file.h"
#include "foundation/system/immortal.h"
#include "foundation/system/module.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"
#include "foundation/text/string_printf.h"
#include "webui/routes/page_downloads.h"

namespace quorvanta {
namespace {

constexpr const char* kMainPages[] = {"excel.js", "quorvantaexcelconfig.htm",
                                      "quorvantaexcellog.htm", "pinboardwizard.htm"};

constexpr std::string_view kCarriedPrefix = "carried";

constexpr size_t kMaxNameLength = 120;
// Names are lowercased before this test, so capitals need no place here. Without slashes, a name
// cannot lead into another folder or URL path.
constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyz._-";

struct PageType {
  std::string_view ending;
  const char* content_type;
};

// A name with none of these endings is not served. The order is free: "a.json" does not end with
// ".js".
constexpr PageType kPageTypes[] = {
    {".htm", "text/html"},
    {".js", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
};

const char* ContentTypeOf(std::string_view name) {
  for (const PageType& type : kPageTypes) {
    if (name.ends_with(type.ending)) return type.content_type;
  }
  return nullptr;
}

// The name becomes part of a file's path and of a URL.
bool IsSafeName(std::string_view name) {
  return name.size() <= kMaxNameLength && name.find("..") == std::string_view::npos &&
         name.find_first_not_of(kNameCharacters) == std::string_view::npos;
}

// Level 3 and "excel.js" give "rr(3)_excel.js" in the data folder, so the levels never share a
// file.
std::wstring CachePath(int32_t level, const std::string& name) {
  return TheAddinContext().data_folder.Get() +
         WidenBytes(StringPrintf("rr(%d)_%s", level, name.c_str()));
}

// A page made for the level wins over the one for all levels.
std::optional<std::string> DownloadPage(int32_t level, const std::string& name) {
  auto page = DownloadFromUpdateHost(StringPrintf("/online/excel/%d/%s", level, name.c_str()));
  return page ? page : DownloadFromUpdateHost("/online/excel/all/" + name);
}

// A resource of the add-in, which xll/pages.rc lists.
std::optional<std::string> CarriedPage(const std::string& name) {
  const HMODULE module = ThisModule();
  const HRSRC resource = FindResourceW(module, WidenBytes(name).c_str(), RT_RCDATA);
  // The resource's memory belongs to the module and is not freed; the caller gets a copy.
  const void* const bytes = resource ? LockResource(LoadResource(module, resource)) : nullptr;
  if (!bytes) return std::nullopt;
  return std::string(static_cast<const char*>(bytes), SizeofResource(module, resource));
}

// Download threads keep a pointer to this object and may outlast the request that started them, so
// it must not be destroyed while they run.
PageDownloads& ThePageDownloads() {
  static Immortal<PageDownloads> downloads;
  return *downloads;
}

std::optional<std::string> FindPage(const std::string& name) {
  // The add-in's own, which the host never publishes.
  if (name.starts_with(kCarriedPrefix)) return CarriedPage(name);

  // Read once, so that the cache path and the download agree on the level even if it changes
  // meanwhile.
  const int32_t level = TheAddinContext().PageLevel();
  const std::wstring cache_path = CachePath(level, name);
  // An empty file counts as not cached, and the page is downloaded again.
  if (auto cached = ReadFileContents(cache_path); cached && !cached->empty()) return cached;
  // Captures copies, because it runs on another thread and may still be at work after this call
  // has given up waiting.
  const auto download_and_save = [level, name, cache_path] {
    std::optional<std::string> page = DownloadPage(level, name);
    if (page) std::ignore = ReplaceFileContents(cache_path, *page);  // Else it is fetched again.
    return page;
  };
  if (auto downloaded = ThePageDownloads().Get(cache_path, download_and_save)) return downloaded;
  // Not cached, or it would hide the host's page for good.
  return CarriedPage(name);
}

}  // namespace

WebResponse WebPages_Serve(std::string_view name) {
  const std::string lower_name = LowerCased(name);
  const char* const content_type = ContentTypeOf(lower_name);
  // Both checks come before the name reaches a path, a URL or a resource lookup.
  if (!content_type || !IsSafeName(lower_name)) return {.status = kHttpNotFound};

  std::optional<std::string> page = FindPage(lower_name);
  if (!page) return {.status = kHttpNotFound};
  return {.content_type = content_type, .body = std::move(*page)};
}

// FindPage never asks the host for a page that is cached, so this is how a cached page gets
// renewed. A failed download leaves the old file in place and is not counted: three pages saved
// out of four give 3.
int WebPages_Refresh(double page_level) {
  const int32_t level = TruncatedInt(page_level);
  int saved = 0;
  for (const char* name : kMainPages) {
    const std::optional<std::string> page = DownloadPage(level, name);
    if (page && ReplaceFileContents(CachePath(level, name), *page)) ++saved;
  }
  return saved;
}

}  // namespace quorvanta
