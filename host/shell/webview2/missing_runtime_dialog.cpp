/*
 * Builds and shows a modal task dialog whose text contains a download link, and opens that link
 * from the dialog's callback.
 */
#include "host/shell/webview2/missing_runtime_dialog.h"

#include <windows.h>
#include <commctrl.h>

#include "host/platform/url_opener.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa::webview2 {
namespace {

HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    // Only for this notification is lparam the link's address, so the cast must stay inside the
    // check.
    const std::string url = win::to_utf8(reinterpret_cast<const wchar_t*>(lparam));
    if (is_openable_url(url)) open_with_default_handler(url);
  }
  // S_OK also lets the OK button close the dialog; S_FALSE would keep it open.
  return S_OK;
}

}  // namespace

std::string missing_runtime_text() {
  const std::string page = kRuntimeDownloadPage;
  return "Could not find the WebView2 Runtime.\n\n"
         "Please install it from <a href=\"" + page + "\">" + page + "</a> and start Fenwa again.\n\n"
         "You may have it installed on another user account, but it is not available for this one.";
}

void show_missing_runtime_dialog() {
  const std::wstring content = win::to_wide(missing_runtime_text());
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  // Without the hyperlink flag the anchor markup would appear as literal text; the cancellation
  // flag lets Escape close the dialog.
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  // Borrowed pointer: `content` must live until TaskDialogIndirect returns.
  config.pszContent = content.c_str();
  config.pfCallback = on_dialog_event;
  TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace fenwa::webview2
