#pragma once
// The WebView2 runtime the window needs, reached through WebView2Loader.dll,
// which lies beside fenwa.exe and is loaded at run time (mingw-w64 cannot link
// the SDK's static loader).
#include <windows.h>

#include <WebView2.h>

#include <string>

namespace fenwa::webview2 {

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

struct Loader {
  CreateEnvironment create_environment = nullptr;
  std::string runtime_version;  // the installed runtime's version text
};

// The loader with the runtime it found. Throws std::runtime_error when
// WebView2Loader.dll is missing or damaged, or when no runtime is installed
// for this user: then the missing-runtime dialog has already been shown and
// closed.
Loader load_runtime();

}  // namespace fenwa::webview2
