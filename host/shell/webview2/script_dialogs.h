#pragma once
// The page's script dialogs: alert shows a native box and returns at once;
// confirm shows OK and Cancel and answers true only for OK; prompt and the
// leave-page question are refused (prompt answers null, the page stays).
#include <windows.h>

#include <WebView2.h>

#include <functional>
#include <string>

namespace fenwa::webview2 {

struct DialogBoxes {
  std::function<void(const std::string& text)> message;                              // returns at once
  std::function<void(const std::string& text, std::function<void(bool)> answer)> ask;  // OK or Cancel, answered later
};

// WebView2's ScriptDialogOpening; the view's own dialogs are off.
void on_script_dialog(ICoreWebView2ScriptDialogOpeningEventArgs& args, const DialogBoxes& boxes);

}  // namespace fenwa::webview2
