/*
 * Lets the system's URI parser decide whether a text is an absolute URI and returns its scheme in
 * lowercase, or nothing if there is none.
 */
#include "host/platform/uri.h"

#include <windows.h>
#include <urlmon.h>

#include "host/platform/win/wide_text_win.h"

namespace fenwa {

std::optional<std::string> absolute_uri_scheme(const std::string& text) {
  // The parser gets a null-terminated string, so anything after an embedded null would go
  // unchecked.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  IUri* uri = nullptr;
  // Strict RFC 3986 parsing: no guessing of a file path or a missing scheme.
  if (FAILED(CreateUri(win::to_wide(text).c_str(), Uri_CREATE_NO_CANONICALIZE, 0, &uri))) return std::nullopt;
  BSTR scheme = nullptr;
  std::optional<std::string> name;
  if (SUCCEEDED(uri->GetSchemeName(&scheme)) && scheme && *scheme) {
    name = win::to_utf8(std::wstring_view(scheme, SysStringLen(scheme)));
    // Without canonicalization the scheme keeps the case it was written in; "HTTP" becomes "http"
    // here.
    for (char& c : *name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  SysFreeString(scheme);
  uri->Release();
  return name;
}

}  // namespace fenwa
