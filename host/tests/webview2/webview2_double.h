/*
 * Lets a test play the browser's part in a handler call. The test fills an object's public fields,
 * passes the object to a handler, and afterwards reads back the fields that setters and counters
 * changed. A shared base supplies identity and reference counting for one interface, and the
 * concrete fakes add the getters and setters. Strings leave as separately allocated copies, while
 * nested objects such as a deferral or request leave as counted references to members.
 */
#pragma once
// A test double of the WebView2 runtime's COM objects that the window
// backend's handlers are handed: the event arguments of WebMessageReceived,
// NavigationStarting, NewWindowRequested, ScriptDialogOpening and
// WebResourceRequested, a deferral, a resource request and response, and the
// environment that makes responses. Written for these tests from the SDK's
// interface declarations; each object records what a handler did to it, so
// that the backend's own logic runs under Wine, which cannot run the runtime.
// The objects live on the test's stack: Release never deletes.
#include <windows.h>

#include <WebView2.h>

#include <optional>
#include <string>

namespace fenwa::webview2::testing {

// Gives a pure virtual method a failing stub, so that the class can be instantiated. Variadic
// because the commas in a parameter list would otherwise split it into several macro arguments.
#define FENWA_NOT_USED(...) \
  HRESULT STDMETHODCALLTYPE __VA_ARGS__ override { return E_NOTIMPL; }

template <typename Interface, const IID* Iid>
class Fake : public Interface {
 public:
  // Answers to IUnknown and the one exact interface; a query for a newer derived version gets
  // `E_NOINTERFACE` and a null pointer, as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, *Iid)) {
      *out = this;
      // COM hands out a counted reference, so the caller owes a `Release`.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
  // Starts at 1 for the test's own hold. A handler that balances its calls leaves it at 1 again:
  // `GetDeferral` makes 2, `Release` makes 1.
  long references = 1;
};

// A string as the runtime hands one out: the receiver frees it.
inline LPWSTR co_string(const std::wstring& text) {
  // One extra unit holds the terminator: `GET` takes 4 units, 8 bytes with the 2-byte `wchar_t` of
  // Windows. The memory must come from the COM allocator, because the receiver releases it with
  // `CoTaskMemFree`.
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  text.copy(copy, text.size());
  // `copy` on a string writes no terminator, so it is added here.
  copy[text.size()] = L'\0';
  return copy;
}

struct FakeWebMessage final : Fake<ICoreWebView2WebMessageReceivedEventArgs, &IID_ICoreWebView2WebMessageReceivedEventArgs> {
  std::wstring source;
  std::optional<std::wstring> text;  // nullopt: the page posted an object, not a string
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    *value = co_string(source);
    return S_OK;
  }
  // A placeholder that only tells a string from an object; the real text comes from
  // `TryGetWebMessageAsString`.
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    *value = co_string(text ? L"\"...\"" : L"{}");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    // `value` stays unwritten on this path, so a handler has to check the result before using or
    // freeing it.
    if (!text) return E_INVALIDARG;
    *value = co_string(*text);
    return S_OK;
  }
};

// The address and the user's part of a navigation event's arguments.
template <typename Interface, const IID* Iid>
struct FakeNavigationArgs : Fake<Interface, Iid> {
  std::wstring uri;
  BOOL user_initiated = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override {
    *value = co_string(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = user_initiated;
    return S_OK;
  }
};

struct FakeNavigationStarting final
    : FakeNavigationArgs<ICoreWebView2NavigationStartingEventArgs, &IID_ICoreWebView2NavigationStartingEventArgs> {
  BOOL cancel = FALSE;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  FENWA_NOT_USED(get_IsRedirected(BOOL*))
  FENWA_NOT_USED(get_RequestHeaders(ICoreWebView2HttpRequestHeaders**))
  FENWA_NOT_USED(get_NavigationId(UINT64*))
};

struct FakeNewWindowRequested final
    : FakeNavigationArgs<ICoreWebView2NewWindowRequestedEventArgs, &IID_ICoreWebView2NewWindowRequestedEventArgs> {
  BOOL handled = FALSE;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  FENWA_NOT_USED(put_NewWindow(ICoreWebView2*))
  FENWA_NOT_USED(get_NewWindow(ICoreWebView2**))
  FENWA_NOT_USED(GetDeferral(ICoreWebView2Deferral**))
  FENWA_NOT_USED(get_WindowFeatures(ICoreWebView2WindowFeatures**))
};

struct FakeDeferral final : Fake<ICoreWebView2Deferral, &IID_ICoreWebView2Deferral> {
  // Counted, so completing twice shows as 2 instead of looking the same as once.
  int completed = 0;
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++completed;
    return S_OK;
  }
};

struct FakeScriptDialog final
    : Fake<ICoreWebView2ScriptDialogOpeningEventArgs, &IID_ICoreWebView2ScriptDialogOpeningEventArgs> {
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
  std::wstring message;
  int accepted = 0;
  FakeDeferral deferral;
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* value) override {
    *value = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* value) override {
    *value = co_string(message);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Accept() override {
    ++accepted;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override {
    // Each call returns the same member, with one more reference for the caller to release.
    deferral.AddRef();
    *value = &deferral;
    return S_OK;
  }
  FENWA_NOT_USED(get_Uri(LPWSTR*))
  FENWA_NOT_USED(get_DefaultText(LPWSTR*))
  FENWA_NOT_USED(get_ResultText(LPWSTR*))
  FENWA_NOT_USED(put_ResultText(LPCWSTR))
};

struct FakeRequest final : Fake<ICoreWebView2WebResourceRequest, &IID_ICoreWebView2WebResourceRequest> {
  std::wstring uri;
  std::wstring method = L"GET";
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override {
    *value = co_string(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* value) override {
    *value = co_string(method);
    return S_OK;
  }
  FENWA_NOT_USED(put_Uri(LPCWSTR))
  FENWA_NOT_USED(put_Method(LPCWSTR))
  FENWA_NOT_USED(get_Content(IStream**))
  FENWA_NOT_USED(put_Content(IStream*))
  FENWA_NOT_USED(get_Headers(ICoreWebView2HttpRequestHeaders**))
};

struct FakeResponse final : Fake<ICoreWebView2WebResourceResponse, &IID_ICoreWebView2WebResourceResponse> {
  int status = 0;
  std::wstring reason;
  std::wstring headers;
  std::string body;
  FENWA_NOT_USED(get_Content(IStream**))
  FENWA_NOT_USED(put_Content(IStream*))
  FENWA_NOT_USED(get_Headers(ICoreWebView2HttpResponseHeaders**))
  FENWA_NOT_USED(get_StatusCode(int*))
  FENWA_NOT_USED(put_StatusCode(int))
  FENWA_NOT_USED(get_ReasonPhrase(LPWSTR*))
  FENWA_NOT_USED(put_ReasonPhrase(LPCWSTR))
};

// Makes responses as the runtime's environment does: status, reason, headers and the whole body read from the stream.
struct FakeEnvironment final : Fake<ICoreWebView2Environment, &IID_ICoreWebView2Environment> {
  // One object serves every creation, so a second response overwrites the first.
  FakeResponse response;
  // `reason` and `headers` must not be null, since they are assigned to `std::wstring`. The fields
  // are filled directly because the response's own setters are stubs.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** made) override {
    response.status = status;
    response.reason = reason;
    response.headers = headers;
    response.body.clear();
    char buffer[4096];
    // At the end of the data `Read` may still succeed, with `S_FALSE` or `S_OK`, so the loop also
    // stops on a count of 0. A body of 10000 bytes can arrive as 4096, 4096 and 1808, then 0.
    ULONG read = 0;
    while (SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0) response.body.append(buffer, read);
    response.AddRef();
    *made = &response;
    return S_OK;
  }
  FENWA_NOT_USED(CreateCoreWebView2Controller(HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*))
  FENWA_NOT_USED(get_BrowserVersionString(LPWSTR*))
  FENWA_NOT_USED(add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                EventRegistrationToken*))
  FENWA_NOT_USED(remove_NewBrowserVersionAvailable(EventRegistrationToken))
};

struct FakeResourceRequested final
    : Fake<ICoreWebView2WebResourceRequestedEventArgs, &IID_ICoreWebView2WebResourceRequestedEventArgs> {
  FakeRequest request;
  ICoreWebView2WebResourceResponse* response = nullptr;
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** value) override {
    request.AddRef();
    *value = &request;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
    // Stored without `AddRef`: the pointer is for the test to inspect and adds no hold. A
    // `FakeResponse` stays usable after the handler's `Release` as long as the environment that
    // owns it lives.
    response = value;
    return S_OK;
  }
  FENWA_NOT_USED(get_Response(ICoreWebView2WebResourceResponse**))
  FENWA_NOT_USED(GetDeferral(ICoreWebView2Deferral**))
  FENWA_NOT_USED(get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT*))
};

#undef FENWA_NOT_USED

}  // namespace fenwa::webview2::testing
