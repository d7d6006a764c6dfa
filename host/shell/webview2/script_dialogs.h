#pragma once
// The page's script dialogs, as the dialog policy (host/shell/dialog_policy.h)
// says: alert and confirm as native boxes, prompt and leaving refused.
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
