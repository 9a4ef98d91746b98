#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta::test {

// The steps of a set-up that complete later, while the thread pumps messages.
enum class WebViewStep { None, Environment, Controller, Script };

// What the test and the runtime's library share.
struct WebViewState {
  std::atomic<WebViewStep> failing = WebViewStep::None;
  std::atomic<WebViewStep> held = WebViewStep::None;  // It completes when this is changed.
  std::atomic<int> steps_under_way = 0;
  std::atomic<int> references = 0;  // To the runtime's objects.

  SlimLock lock;
  std::vector<std::string> calls;
};

// Plays the WebView2 runtime, for this process alone. It shows nothing, but records what it is
// asked, and fails the test when one of its objects is never released.
class StandInWebView {
 public:
  // Installed, as far as the registry tells.
  StandInWebView();

  // Reached through a WebView2Loader.dll that is put into the folder.
  explicit StandInWebView(const std::wstring& loader_folder);

  ~StandInWebView();

  WebViewState& State() { return state_; }

  // In order, as "Navigate http://localhost:1234/".
  std::vector<std::string> Calls();

  // Waits for a call that begins so, among those after the first `skipped`, and gives the rest of
  // the last such call.
  std::string WaitForCall(const std::string& start, size_t skipped = 0);

 private:
  void Install(const std::wstring& path);

  WebViewState state_;
  UniqueResource<HKEY, RegCloseKey> user_key_;
};

}  // namespace quorvanta::test
