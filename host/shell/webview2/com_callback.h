#pragma once
// A WebView2 completion or event handler made from a function: one COM
// object of the handler interface `Interface` (whose IID is `Iid`), counted
// and deleted by its references like any COM object.
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace fenwa::webview2 {

template <typename Interface, const IID* Iid, typename Signature>
class Callback;

template <typename Interface, const IID* Iid, typename... Args>
class Callback<Interface, Iid, HRESULT(Args...)> final : public Interface {
 public:
  explicit Callback(std::function<HRESULT(Args...)> function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // Nothing may leave a handler by exception: the runtime would end the process.
    try {
      return function_(args...);
    } catch (...) {
      return E_FAIL;
    }
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, *Iid)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::function<HRESULT(Args...)> function_;
  std::atomic<ULONG> references_{1};
};

// A handler of `Signature` (HRESULT(arguments...)) that the caller owns one
// reference of, released once handed over.
template <typename Interface, const IID* Iid, typename Signature, typename Function>
Interface* callback(Function function) {
  return new Callback<Interface, Iid, Signature>(std::function<Signature>(std::move(function)));
}

}  // namespace fenwa::webview2
