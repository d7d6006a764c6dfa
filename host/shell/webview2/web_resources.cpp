/*
 * Answers the page's intercepted web requests from the app's own content instead of the network.
 * The handler copies address and method out of the WebView2 request, turns them into an app scheme
 * request, and wraps the scheme's answer in a WebView2 response. Returning without a response
 * leaves the request unanswered here, so WebView2 carries on with it itself.
 */
#include "host/shell/webview2/web_resources.h"

#include <shlwapi.h>

#include <string>

#include "host/platform/win/wide_text_win.h"

namespace fenwa::webview2 {
namespace {

// Copies a string that WebView2 allocated and frees the original, so the caller must not use
// `text` again; null gives an empty string.
std::string take(LPWSTR text) {
  std::string value = text ? win::to_utf8(text) : std::string();
  CoTaskMemFree(text);
  return value;
}

// The request as the app scheme reads it: the path of an address of the
// app's origin (without query and fragment), the host "localhost"; any
// other address gets a host the scheme refuses.
AppSchemeRequest scheme_request_of(const std::string& uri, const std::string& method, std::string& path) {
  const std::string origin = kWebViewOrigin;
  const bool own = uri.compare(0, origin.size(), origin) == 0 && (uri.size() == origin.size() || uri[origin.size()] == '/');
  path.clear();
  if (own) {
    const std::size_t end = uri.find_first_of("?#", origin.size());
    path.assign(uri, origin.size(), end == std::string::npos ? std::string::npos : end - origin.size());
  }
  if (path.empty()) path.assign(1, '/');
  return {method, own ? "localhost" : "elsewhere", path};
}

}  // namespace

void on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs& args, ICoreWebView2Environment& environment,
                               const AppSchemeContent& content) {
  ICoreWebView2WebResourceRequest* request = nullptr;
  if (FAILED(args.get_Request(&request)) || !request) return;
  LPWSTR raw_uri = nullptr;
  LPWSTR raw_method = nullptr;
  const bool read = SUCCEEDED(request->get_Uri(&raw_uri)) && SUCCEEDED(request->get_Method(&raw_method));
  request->Release();
  const std::string uri = take(raw_uri);
  const std::string method = take(raw_method);
  // Checked only after both take calls, so that an address already read is freed even when reading
  // the method failed.
  if (!read) return;

  std::string path;
  const AppSchemeAnswer answer = answer_app_request(content, scheme_request_of(uri, method, path));
  std::string headers = "Content-Type: ";
  headers.append(answer.content_type);
  for (const auto& [name, value] : answer.headers) headers.append("\r\n").append(name).append(": ").append(value);
  IStream* body =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size()));
  if (!body) return;
  ICoreWebView2WebResourceResponse* response = nullptr;
  const std::wstring reason = answer.status == 200 ? L"OK" : answer.status == 404 ? L"Not Found" : L"Forbidden";
  if (SUCCEEDED(environment.CreateWebResourceResponse(body, answer.status, reason.c_str(),
                                                      win::to_wide(headers).c_str(), &response)) &&
      response) {
    // The event arguments keep a reference of their own, so the local one is released straight
    // after.
    args.put_Response(response);
    response->Release();
  }
  body->Release();
}

}  // namespace fenwa::webview2
