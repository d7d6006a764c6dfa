#include "host/shell/webview2/runtime.h"

#include <stdexcept>

#include "host/shell/webview2/missing_runtime_dialog.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa::webview2 {
namespace {

using AvailableVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

// Only the program's own folder and System32 are searched: a WebView2Loader.dll
// in the current folder or on PATH is never loaded.
// A FARPROC as the entry point's own type (through void*, which GCC allows).
template <typename Function>
Function entry_point(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

HMODULE load_loader() {
  return LoadLibraryExW(L"WebView2Loader.dll", nullptr,
                        LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

Loader load_runtime() {
  HMODULE module = load_loader();
  if (!module) {
    throw std::runtime_error("WebView2Loader.dll could not be loaded from Fenwa's folder (" +
                             win::error_text(GetLastError()) + "); reinstall Fenwa");
  }
  Loader loader;
  loader.create_environment = entry_point<CreateEnvironment>(module, "CreateCoreWebView2EnvironmentWithOptions");
  const auto available_version = entry_point<AvailableVersion>(module, "GetAvailableCoreWebView2BrowserVersionString");
  if (!loader.create_environment || !available_version) {
    throw std::runtime_error("WebView2Loader.dll lacks the WebView2 entry points; reinstall Fenwa");
  }
  LPWSTR version = nullptr;
  const HRESULT result = available_version(nullptr, &version);
  if (FAILED(result) || !version) {
    show_missing_runtime_dialog();
    throw std::runtime_error("the WebView2 Runtime is not installed");
  }
  loader.runtime_version = win::to_utf8(version);
  CoTaskMemFree(version);
  return loader;
}

}  // namespace fenwa::webview2
