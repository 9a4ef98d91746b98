#include "tests/support/stand_in_web_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/system/file.h"
#include "foundation/system/module.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

constexpr wchar_t kRuntimeKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

UniqueResource<HKEY, RegCloseKey> MakeKey(HKEY parent, const std::wstring& name) {
  // A volatile key is kept in memory and not saved to disk. If it cannot be made, the result is
  // empty.
  UniqueResource<HKEY, RegCloseKey> key;
  RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                  key.Put(), nullptr);
  return key;
}

}  // namespace

StandInWebView::StandInWebView()
    : user_key_(
          MakeKey(HKEY_CURRENT_USER, L"StandInUser" + std::to_wstring(GetCurrentProcessId()))) {
  const std::wstring folder = ScratchFolder() + L"131.0.2903.40";
  Install(folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");

  // All tests share one registry, so this process gets a user's key of its own.
  RegSetKeyValueW(MakeKey(user_key_.Get(), kRuntimeKey).Get(), nullptr, L"EBWebView", REG_SZ,
                  folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  // From here on, HKEY_CURRENT_USER means the new key throughout this process. The folder was
  // written through user_key_ before, so it is there for the first reader.
  RegOverridePredefKey(HKEY_CURRENT_USER, user_key_.Get());
}

StandInWebView::StandInWebView(const std::wstring& loader_folder) {
  Install(loader_folder + L"WebView2Loader.dll");
}

StandInWebView::~StandInWebView() {
  // A step that has not completed may still hold references rightly, so they are checked only when
  // none is under way.
  if (state_.steps_under_way == 0) {
    EXPECT_EQ(state_.references, 0) << "references to the browser";
  }
  // Only the constructor that uses the registry sets this key. Passing null gives the predefined
  // key its usual meaning back.
  if (user_key_) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
}

void StandInWebView::Install(const std::wstring& path) {
  std::filesystem::create_directories(FolderOf(path));
  std::filesystem::copy_file(ProgramFolder() + L"stand_in_webview2.dll", path);
  const HMODULE library = LoadLibraryW(path.c_str());
  if (!library) throw std::runtime_error("Cannot load the stand-in WebView2 runtime");
  FindExport<void(WebViewState*)>(library, "ShareState")(&state_);
}

std::vector<std::string> StandInWebView::Calls() {
  const SharedLock hold(state_.lock);
  return state_.calls;
}

std::string StandInWebView::WaitForCall(const std::string& start, size_t skipped) {
  std::string found;
  const auto was_made = [&] {
    const std::vector<std::string> calls = Calls();
    for (size_t at = skipped; at < calls.size(); ++at) {
      // The loop goes on after a match, so the last one wins. A caller can pass the earlier size
      // of Calls() as `skipped` to wait for something new.
      if (calls[at].starts_with(start)) found = calls[at];
    }
    return !found.empty();
  };
  if (!Eventually(was_made)) throw std::runtime_error("The browser was never asked " + start);
  return found.substr(start.size());
}

}  // namespace quorvanta::test
