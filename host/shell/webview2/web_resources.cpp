#include "host/shell/webview2/web_resources.h"

#include <shlwapi.h>

#include "host/shell/content_policy.h"
#include "host/shell/win/wide_text_win.h"

namespace fenwa::webview2 {
namespace {

// The path of an address of the app's origin, without query and fragment; empty for another origin.
std::string path_of(const std::string& uri) {
  const std::string origin = kAppOrigin;
  if (uri.compare(0, origin.size(), origin) != 0) return {};
  std::string rest = uri.substr(origin.size());
  if (rest.empty()) return "/";
  if (rest.front() != '/') return {};  // "https://fenwa.localhost.example/..."
  return rest.substr(0, rest.find_first_of("?#"));
}

}  // namespace

WebResource app_resource(const std::string& uri, const AppContent& content) {
  const std::string path = path_of(uri);
  std::optional<ServedFile> file = path.empty() ? std::nullopt : content.find(path);
  if (!file) return {404, "Not Found", "Content-Type: text/plain; charset=utf-8", "Not Found"};
  WebResource resource{200, "OK", "Content-Type: " + file->mime + "\r\nCache-Control: no-cache", std::move(file->body)};
  if (path == "/" || path == kEntryPage) {
    resource.headers += "\r\nContent-Security-Policy: " + content.content_security_policy;
    resource.body = with_script_nonce(resource.body, content.script_nonce);
  }
  return resource;
}

void on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs& args, ICoreWebView2Environment& environment,
                               const AppContent& content) {
  ICoreWebView2WebResourceRequest* request = nullptr;
  if (FAILED(args.get_Request(&request)) || !request) return;
  LPWSTR raw = nullptr;
  const HRESULT read = request->get_Uri(&raw);
  request->Release();
  if (FAILED(read)) return;
  const std::string uri = raw ? win::to_utf8(raw) : std::string();
  CoTaskMemFree(raw);

  const WebResource resource = app_resource(uri, content);
  IStream* body = SHCreateMemStream(reinterpret_cast<const BYTE*>(resource.body.data()),
                                    static_cast<UINT>(resource.body.size()));
  if (!body) return;
  ICoreWebView2WebResourceResponse* response = nullptr;
  if (SUCCEEDED(environment.CreateWebResourceResponse(body, resource.status, win::to_wide(resource.reason).c_str(),
                                                      win::to_wide(resource.headers).c_str(), &response)) &&
      response) {
    args.put_Response(response);
    response->Release();
  }
  body->Release();
}

}  // namespace fenwa::webview2
