/*
 * Hands a URL to the program registered for it and returns an empty string on success, otherwise
 * the error's text.
 */
#include "host/platform/url_opener.h"

#include <windows.h>
#include <shellapi.h>

#include "host/platform/win/wide_text_win.h"

namespace fenwa {

std::string open_with_default_handler(const std::string& url) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", win::to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32, not as a real handle.
  if (result > 32) return {};
  return win::error_text(GetLastError());
}

}  // namespace fenwa
