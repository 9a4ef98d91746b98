/*
 * Finds a way to create a WebView2 environment and returns it as a function, empty if there is
 * none. A loader library beside the add-in is tried first; if it loads, its answer is final, even
 * an empty one. Otherwise the runtime's folder is read from the registry, for the machine and then
 * for the user, and the runtime's own library is loaded from there. Both routes wrap a different
 * export in the same signature, so callers need not know which was taken.
 */
#include "webui/window/webview2_runtime.h"

#include <optional>
#include <string>

#include "foundation/system/file.h"
#include "foundation/system/module.h"

namespace quorvanta {
namespace {

using LoaderGetVersion = HRESULT WINAPI(const wchar_t* browser_folder, wchar_t** version);
using LoaderCreate = HRESULT WINAPI(const wchar_t* browser_folder, const wchar_t* user_data_folder,
                                    IUnknown* options, EnvironmentHandler* handler);

// What the loader itself does. Microsoft documents none of this, but other loaders rely on it too.
constexpr wchar_t kRuntimeKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kRuntimeFolderValue[] = L"EBWebView";
// Starts with a backslash because it is appended directly to the folder from the registry.
constexpr wchar_t kRuntimeLibrary[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
enum class RuntimeKind : int32_t { Installed = 0 };
using RuntimeCreate = HRESULT WINAPI(BOOL always_true, RuntimeKind kind,
                                     const wchar_t* user_data_folder, IUnknown* options,
                                     EnvironmentHandler* handler);

// By its full path, and for good: its objects may still be at work when a dialog has closed.
HMODULE LoadForGood(const std::wstring& path) {
  // The load-directory flag requires a full path. The library's own dependencies are then looked
  // for beside it and in System32, not in the current directory or PATH.
  return LoadLibraryExW(path.c_str(), nullptr,
                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

CreateWebViewEnvironment ThroughLoader(HMODULE loader) {
  auto* const get_version =
      FindExport<LoaderGetVersion>(loader, "GetAvailableCoreWebView2BrowserVersionString");
  auto* const create = FindExport<LoaderCreate>(loader, "CreateCoreWebView2EnvironmentWithOptions");
  ComText version;
  // The checks run in this order so that a missing export is never called. A loader can be present
  // without a runtime, and then the version query fails or leaves the text null.
  if (!get_version || !create || FAILED(get_version(nullptr, version.Put())) || !version) return {};
  // Capturing the bare function pointer is enough, because its library is never unloaded. The null
  // folder selects the installed runtime, and the null options mean the defaults.
  return [create](const wchar_t* user_data_folder, EnvironmentHandler* handler) {
    return create(nullptr, user_data_folder, nullptr, handler);
  };
}

std::optional<std::wstring> RuntimeFolder(HKEY root) {
  UniqueResource<HKEY, RegCloseKey> key;
  // The key is in the 32-bit view of the registry; without the flag, a 64-bit process would look
  // under the wrong branch of HKEY_LOCAL_MACHINE.
  if (RegOpenKeyExW(root, kRuntimeKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.Put()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  wchar_t folder[MAX_PATH];
  // The size is in bytes: 260 characters make 520. A longer value fails with ERROR_MORE_DATA and
  // counts as no folder.
  DWORD bytes = sizeof folder;
  const LSTATUS status =
      RegGetValueW(key.Get(), nullptr, kRuntimeFolderValue, RRF_RT_REG_SZ, nullptr, folder, &bytes);
  if (status != ERROR_SUCCESS || !*folder) return std::nullopt;
  return folder;
}

CreateWebViewEnvironment ThroughRegistry(HKEY root) {
  const std::optional<std::wstring> folder = RuntimeFolder(root);
  const HMODULE runtime = folder ? LoadForGood(*folder + kRuntimeLibrary) : nullptr;
  if (!runtime) return {};
  auto* const create =
      FindExport<RuntimeCreate>(runtime, "CreateWebViewEnvironmentWithOptionsInternal");
  if (!create) return {};
  return [create](const wchar_t* user_data_folder, EnvironmentHandler* handler) {
    return create(TRUE, RuntimeKind::Installed, user_data_folder, nullptr, handler);
  };
}

}  // namespace

CreateWebViewEnvironment FindWebView2Runtime() {
  // The file name is appended without a separator, so FolderOf's result has to end in one.
  const HMODULE loader = LoadForGood(FolderOf(ModulePath(ThisModule())) + L"WebView2Loader.dll");
  if (loader) return ThroughLoader(loader);
  const CreateWebViewEnvironment for_all_users = ThroughRegistry(HKEY_LOCAL_MACHINE);
  return for_all_users ? for_all_users : ThroughRegistry(HKEY_CURRENT_USER);
}

}  // namespace quorvanta
