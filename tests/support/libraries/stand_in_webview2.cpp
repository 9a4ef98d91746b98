// A WebView2 runtime and its loader in one, behind StandInWebView. Its tables of methods are laid
// out by slot number and owe nothing to the add-in's declarations.

#include <functional>
#include <map>
#include <memory>

#include "foundation/text/code_page.h"
#include "foundation/text/string_printf.h"
#include "tests/support/stand_in_web_view.h"

#include <objbase.h>

namespace quorvanta::test {
namespace {

using Text = const wchar_t*;

constexpr Text kEnvironment = L"{b96d755e-0319-4e92-a296-23436f46a1fc}";
constexpr Text kEnvironmentHandler = L"{4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d}";
constexpr Text kControllerHandler = L"{6c4819f3-c9b7-4260-8127-c9f5bde7f68c}";
constexpr Text kNavigationHandler = L"{9adbe429-f36d-432b-9ddc-f8881fbd76e3}";
constexpr Text kMessageHandler = L"{57213f19-00e6-49fa-8e07-898ea01ecbd2}";
constexpr Text kScriptRunHandler = L"{49511172-cc67-4bca-9923-137112f4c4cc}";
constexpr Text kScriptAddedHandler = L"{b99369f3-9b11-47b5-bc6f-8e7895fcea17}";

WebViewState* state;

HRESULT Record(const std::string& call) {
  const ExclusiveLock hold(state->lock);
  state->calls.push_back(call);
  return S_OK;
}

IID IdOf(Text text) {
  IID id;
  IIDFromString(text, &id);
  return id;
}

HRESULT GiveText(Text text, wchar_t** given) {
  *given = wcscpy(static_cast<wchar_t*>(CoTaskMemAlloc((wcslen(text) + 1) * sizeof *text)), text);
  return S_OK;
}

// --- The add-in's handlers ---

using Handler = std::shared_ptr<IUnknown>;

Handler Keep(IUnknown* handler, Text id) {
  IUnknown* kept = nullptr;
  if (FAILED(handler->QueryInterface(IdOf(id), reinterpret_cast<void**>(&kept)))) {
    Record("a handler that is not " + WideToUtf8(id));
    return nullptr;
  }
  return Handler(kept, [](IUnknown* object) { object->Release(); });
}

template <typename... Arguments>
void Invoke(const Handler& handler, Arguments... arguments) {
  using Method = HRESULT(void*, Arguments...);
  if (handler) (*reinterpret_cast<Method***>(handler.get()))[3](handler.get(), arguments...);
}

// Completes a step from the message loop of this thread.
void Later(WebViewStep step, std::function<void(HRESULT)> complete) {
  static auto& waiting = *new std::map<UINT_PTR, std::pair<WebViewStep, decltype(complete)>>;
  const TIMERPROC on_tick = [](HWND, UINT, UINT_PTR timer, DWORD) {
    if (!waiting.contains(timer) || waiting[timer].first == state->held) return;
    KillTimer(nullptr, timer);
    const auto [due, action] = std::move(waiting.extract(timer).mapped());
    action(due == state->failing ? E_ABORT : S_OK);
    --state->steps_under_way;
  };
  ++state->steps_under_way;
  waiting[SetTimer(nullptr, 0, USER_TIMER_MINIMUM, on_tick)] = {step, std::move(complete)};
}

// --- The runtime's objects. There is one of each, and they share a count of references. ---

struct Object {
  Object(size_t slot_count, std::map<size_t, void*> methods);

  void** table;
};

template <typename Lambda>
void* Method(Lambda lambda) {
  return reinterpret_cast<void*>(+lambda);
}

HRESULT Give(Object& object, Object** given) {
  ++state->references;
  *given = &object;
  return S_OK;
}

Object::Object(size_t slot_count, std::map<size_t, void*> methods) : table(new void*[slot_count]) {
  std::fill_n(table, slot_count, Method([] { return Record("a wrong slot"), E_NOTIMPL; }));
  table[1] = Method([] { return ++state->references; });
  table[2] = Method([] { return --state->references; });
  for (const auto& [slot, method] : methods) table[slot] = method;
}

template <int kSlot>
std::pair<size_t, void*> Setting() {
  return {kSlot,
          Method([](void*, BOOL on) { return Record(StringPrintf("Setting %d=%d", kSlot, on)); })};
}

Object settings(21, {Setting<4>(), Setting<6>(), Setting<8>()});
Object navigation(10, {{3, Method([](void*, wchar_t** uri) { return GiveText(L"about:", uri); })}});
Object message(6, {{5, Method([](void*, wchar_t**) { return E_INVALIDARG; })}});

Handler on_navigation, on_message;
RECT bounds;

HRESULT Navigate(Object* view, Text uri) {
  Invoke(on_navigation, view, &navigation);
  Invoke(on_message, view, &message);
  return Record("Navigate " + WideToUtf8(uri));
}

HRESULT AddScript(Object*, Text script, IUnknown* handler) {
  Later(WebViewStep::Script,
        [kept = Keep(handler, kScriptAddedHandler), text = WideToUtf8(script)](HRESULT result) {
          if (SUCCEEDED(result)) Record("ScriptAdded " + text);
          Invoke(kept, result, L"1");
        });
  return S_OK;
}

HRESULT ExecuteScript(Object*, Text script, IUnknown* handler) {
  Invoke(Keep(handler, kScriptRunHandler), S_OK, L"null");
  return Record("ExecuteScript " + WideToUtf8(script));
}

HRESULT AddNavigationStarting(Object*, IUnknown* handler, int64_t* token) {
  on_navigation = Keep(handler, kNavigationHandler);
  *token = 1;
  return Record("add_NavigationStarting");
}

HRESULT AddWebMessageReceived(Object*, IUnknown* handler, int64_t* token) {
  on_message = Keep(handler, kMessageHandler);
  *token = 2;
  return Record("add_WebMessageReceived");
}

Object view(61, {{3, Method([](void*, Object** given) { return Give(settings, given); })},
                 {5, Method(Navigate)},
                 {7, Method(AddNavigationStarting)},
                 {27, Method(AddScript)},
                 {29, Method(ExecuteScript)},
                 {34, Method(AddWebMessageReceived)}});

HRESULT PutBounds(Object*, RECT wanted) {
  bounds = wanted;
  return Record(
      StringPrintf("Bounds %ld,%ld,%ld,%ld", bounds.left, bounds.top, bounds.right, bounds.bottom));
}

HRESULT Close(Object*) {
  on_navigation = on_message = nullptr;
  return Record("Close");
}

Object controller(26, {{4, Method([](void*, BOOL on) { return Record(on ? "Show" : "Hide"); })},
                       {5, Method([](void*, RECT* given) { return *given = bounds, S_OK; })},
                       {6, Method(PutBounds)},
                       {24, Method(Close)},
                       {25, Method([](void*, Object** given) { return Give(view, given); })}});

HRESULT CreateController(Object*, HWND parent, IUnknown* handler) {
  Later(WebViewStep::Controller, [kept = Keep(handler, kControllerHandler)](HRESULT result) {
    Invoke(kept, result, SUCCEEDED(result) ? &controller : nullptr);
  });
  return Record(StringPrintf("Controller in %d", GetDlgCtrlID(parent)));
}

HRESULT QueryEnvironment(Object* self, const IID& id, Object** given) {
  return id == IdOf(kEnvironment) ? Give(*self, given) : E_NOINTERFACE;
}

Object environment(8, {{0, Method(QueryEnvironment)}, {3, Method(CreateController)}});

HRESULT CreateEnvironment(Text user_data_folder, IUnknown* handler) {
  APTTYPE apartment;
  APTTYPEQUALIFIER qualifier;
  if (FAILED(CoGetApartmentType(&apartment, &qualifier)) || apartment == APTTYPE_MTA) {
    return CO_E_NOTINITIALIZED;
  }
  Later(WebViewStep::Environment, [kept = Keep(handler, kEnvironmentHandler)](HRESULT result) {
    Invoke(kept, result, SUCCEEDED(result) ? &environment : nullptr);
  });
  return Record("Environment " + WideToUtf8(user_data_folder));
}

}  // namespace

extern "C" {

__declspec(dllexport) void ShareState(WebViewState* shared) { state = shared; }

__declspec(dllexport) HRESULT
    GetAvailableCoreWebView2BrowserVersionString(Text, wchar_t** version) {
  return GiveText(L"131.0.2903.40", version);
}

__declspec(dllexport) HRESULT
    CreateCoreWebView2EnvironmentWithOptions(Text browser_folder, Text user_data_folder,
                                             IUnknown* options, IUnknown* handler) {
  return browser_folder || options ? E_INVALIDARG : CreateEnvironment(user_data_folder, handler);
}

__declspec(dllexport) HRESULT
    CreateWebViewEnvironmentWithOptionsInternal(bool truth, int32_t kind, Text user_data_folder,
                                                IUnknown* options, IUnknown* handler) {
  return !truth || kind != 0 || options ? E_INVALIDARG
                                        : CreateEnvironment(user_data_folder, handler);
}

}  // extern "C"

}  // namespace quorvanta::test
