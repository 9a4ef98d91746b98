// The part of WebView2 that the add-in uses. Its interfaces never change once published, so the
// slot numbers hold for every runtime. All calls and all handlers belong to one thread, which must
// be in a single-threaded apartment and pump messages.
#pragma once

#include <cstdint>

#include "webui/window/com.h"

namespace quorvanta {

// Each id must equal the published one bit for bit. It is what one side passes to the other's
// QueryInterface, so a wrong digit still compiles and shows only at run time, as a refused
// interface.
inline constexpr IID kEnvironmentId = {
    0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
inline constexpr IID kEnvironmentHandlerId = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr IID kControllerHandlerId = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr IID kNavigationHandlerId = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr IID kWebMessageHandlerId = {
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr IID kScriptRunHandlerId = {
    0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
inline constexpr IID kScriptAddedHandlerId = {
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};

// The handler types below name these interfaces, while the interfaces' own methods take those
// handlers. Declaring the names first breaks that circle; pointers need no more.
struct ICoreWebView2;
struct ICoreWebView2Controller;

using EventToken = int64_t;

// IUnknown fills slots 0 to 2, so an interface's own first method sits in slot 3. A wrong slot
// number still compiles, and then calls another method with these arguments.
struct ICoreWebView2NavigationStartingEventArgs : SparseInterface {
  // On success the caller owns the string and must release it with CoTaskMemFree.
  HRESULT get_Uri(wchar_t** uri) { return CallSlot<3>(uri); }
};

struct ICoreWebView2WebMessageReceivedEventArgs : SparseInterface {
  // Fails when the page posted something other than a string, so check the result before using the
  // text. The caller frees it as with get_Uri.
  HRESULT TryGetWebMessageAsString(wchar_t** message) { return CallSlot<5>(message); }
};

// What a handler is given is only lent. The environment must be asked for kEnvironmentId.
using EnvironmentHandler = ComHandler<kEnvironmentHandlerId, HRESULT, IUnknown*>;
using ControllerHandler = ComHandler<kControllerHandlerId, HRESULT, ICoreWebView2Controller*>;
using NavigationHandler =
    ComHandler<kNavigationHandlerId, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using WebMessageHandler =
    ComHandler<kWebMessageHandlerId, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using ScriptRunHandler = ComHandler<kScriptRunHandlerId, HRESULT, const wchar_t*>;
using ScriptAddedHandler = ComHandler<kScriptAddedHandlerId, HRESULT, const wchar_t*>;

// Getters and setters alternate from slot 3, which puts these setters in slots 4, 6 and 8. A
// change takes effect at the next navigation, so make it before Navigate.
struct ICoreWebView2Settings : SparseInterface {
  HRESULT put_IsScriptEnabled(BOOL enabled) { return CallSlot<4>(enabled); }
  HRESULT put_IsWebMessageEnabled(BOOL enabled) { return CallSlot<6>(enabled); }
  HRESULT put_AreDefaultScriptDialogsEnabled(BOOL enabled) { return CallSlot<8>(enabled); }
};

struct ICoreWebView2 : SparseInterface {
  HRESULT get_Settings(ICoreWebView2Settings** settings) { return CallSlot<3>(settings); }
  HRESULT Navigate(const wchar_t* uri) { return CallSlot<5>(uri); }
  HRESULT add_NavigationStarting(NavigationHandler* handler, EventToken* token) {
    return CallSlot<7>(handler, token);
  }
  // Registration finishes only when the handler is called. A page navigated to before then may
  // load without the script.
  HRESULT AddScriptToExecuteOnDocumentCreated(const wchar_t* script, ScriptAddedHandler* handler) {
    return CallSlot<27>(script, handler);
  }
  // The handler receives the script's result as JSON, so a string arrives in quotes.
  HRESULT ExecuteScript(const wchar_t* script, ScriptRunHandler* handler) {
    return CallSlot<29>(script, handler);
  }
  HRESULT add_WebMessageReceived(WebMessageHandler* handler, EventToken* token) {
    return CallSlot<34>(handler, token);
  }
};

struct ICoreWebView2Controller : SparseInterface {
  HRESULT put_IsVisible(BOOL visible) { return CallSlot<4>(visible); }
  HRESULT get_Bounds(RECT* bounds) { return CallSlot<5>(bounds); }
  // The rectangle is passed by value and is relative to the parent window's client area.
  HRESULT put_Bounds(RECT bounds) { return CallSlot<6>(bounds); }
  HRESULT Close() { return CallSlot<24>(); }
  // Hands out a counted reference, which the caller must release.
  HRESULT get_CoreWebView2(ICoreWebView2** view) { return CallSlot<25>(view); }
};

struct ICoreWebView2Environment : SparseInterface {
  // Success here means only that the work has begun; the handler gets the real outcome, and its
  // HRESULT must be checked before the controller is used.
  HRESULT CreateCoreWebView2Controller(HWND parent, ControllerHandler* handler) {
    return CallSlot<3>(parent, handler);
  }
};

}  // namespace quorvanta
