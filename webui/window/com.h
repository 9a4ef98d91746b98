// As much of COM as hosting a browser takes.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "foundation/system/exception_barrier.h"
#include "foundation/system/unique_handle.h"

#include <objbase.h>

namespace quorvanta {

// Keeps the thread in a single-threaded apartment. Excel's thread is in one already.
class [[nodiscard]] ComApartment {
 public:
  ComApartment() = default;
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(entered_)) CoUninitialize();
  }

 private:
  const HRESULT entered_ =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
};

// A text that a COM call handed over.
using ComText = UniqueResource<wchar_t*, CoTaskMemFree>;

inline void ReleaseInterface(IUnknown* object) { object->Release(); }

// Owns one reference to an object.
template <typename Interface>
struct ComPtr : UniqueResource<Interface*, ReleaseInterface> {
  using UniqueResource<Interface*, ReleaseInterface>::UniqueHandle;

  // Takes a reference of its own to an object that is only lent.
  static ComPtr Retain(Interface* object) {
    object->AddRef();
    return ComPtr(object);
  }

  Interface* operator->() const { return this->Get(); }
};

// The base of an interface of which only a few methods are wanted. Each names its slot in the
// object's table of methods, so the others need no declarations.
struct SparseInterface : IUnknown {
 protected:
  template <size_t kSlot, typename... Arguments>
  HRESULT CallSlot(Arguments... arguments) {
    using Method = HRESULT STDMETHODCALLTYPE(void* self, Arguments...);
    Method* const* const table = *reinterpret_cast<Method* const* const*>(this);
    return table[kSlot](this, arguments...);
  }
};

// An object of the interface `kId`, whose one method, Invoke, runs a function.
template <const IID& kId, typename... Arguments>
class ComHandler final : public IUnknown {
 public:
  using Function = std::function<void(Arguments...)>;

  static ComPtr<ComHandler> Make(Function function) {
    return ComPtr<ComHandler>(new ComHandler(std::move(function)));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    *object = id == kId || id == IID_IUnknown ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  virtual HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) {
    return RunGuarded([&] { function_(arguments...); }) ? S_OK : E_FAIL;
  }

 private:
  explicit ComHandler(Function function) : function_(std::move(function)) {}
  ~ComHandler() = default;

  const Function function_;
  std::atomic<ULONG> references_ = 1;
};

}  // namespace quorvanta
