// Whole files. After a failure GetLastError tells why.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvanta {

// The file's bytes, read without keeping others from writing or replacing it.
std::optional<std::string> ReadFileContents(const std::wstring& path);

// Makes `bytes` the file's contents, or leaves the file as it was: whatever happens on the way, a
// reader finds either all of the old bytes or all of the new.
[[nodiscard]] bool ReplaceFileContents(const std::wstring& path, std::string_view bytes);

// Removes from `folder` the drafts that ReplaceFileContents leaves when its process is killed:
// those last written before this process started and over a minute ago. One that is open stays.
void RemoveAbandonedDrafts(const std::wstring& folder);

// True for a folder too.
bool FileExists(const std::wstring& path);

// The names, without their folder, of the first 300,000 files that a path with wildcards matches.
enum class HiddenFiles { List, Skip };  // System files count as hidden.
std::vector<std::wstring> FileNamesMatching(const std::wstring& pattern,
                                            HiddenFiles hidden = HiddenFiles::List);

// All of `path` up to and including its last slash or backslash.
std::wstring FolderOf(std::wstring_view path);

}  // namespace quorvanta
