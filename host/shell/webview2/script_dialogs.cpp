#include "host/shell/webview2/script_dialogs.h"

#include "host/platform/win/wide_text_win.h"
#include "host/shell/dialog_policy.h"

namespace fenwa::webview2 {
namespace {

ScriptDialogKind kind_of(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT:
      return ScriptDialogKind::Alert;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM:
      return ScriptDialogKind::Confirm;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD:
      return ScriptDialogKind::BeforeUnload;
    default:
      return ScriptDialogKind::Prompt;  // prompt, and any kind added later: refused
  }
}

}  // namespace

void on_script_dialog(ICoreWebView2ScriptDialogOpeningEventArgs& args, const DialogBoxes& boxes) {
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind{};
  LPWSTR raw = nullptr;
  if (FAILED(args.get_Kind(&kind)) || FAILED(args.get_Message(&raw))) return;
  const std::string text = raw ? win::to_utf8(raw) : std::string();
  CoTaskMemFree(raw);
  switch (dialog_handling(kind_of(kind))) {
    case DialogHandling::Message:
      boxes.message(text);
      args.Accept();
      return;
    case DialogHandling::OkCancel: {
      // The page waits, without blocking the event loop, until the box is answered.
      ICoreWebView2Deferral* deferral = nullptr;
      if (FAILED(args.GetDeferral(&deferral)) || !deferral) return;
      args.AddRef();
      ICoreWebView2ScriptDialogOpeningEventArgs* held = &args;
      boxes.ask(text, [held, deferral](bool ok) {
        if (ok) held->Accept();
        deferral->Complete();
        deferral->Release();
        held->Release();
      });
      return;
    }
    case DialogHandling::Refuse:
      return;  // not accepted: prompt answers null, the page is not left
  }
}

}  // namespace fenwa::webview2
