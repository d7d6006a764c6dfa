#include "host/shell/app_scheme.h"

#include <algorithm>

#include "host/html_text.h"
#include "host/shell/content_policy.h"

namespace fenwa {
namespace {

AppSchemeAnswer plain(int status, std::string text) {
  return {status, "text/plain; charset=utf-8", std::move(text), {{"Cache-Control", "no-cache"}}};
}

}  // namespace

AppSchemeAnswer answer_app_request(const AppSchemeContent& content, const AppSchemeRequest& request) {
  if (request.method != "GET" || request.host != "localhost") return plain(403, "Forbidden");
  auto file = find_embedded(content.files, request.path);
  if (!file) return plain(404, "Not Found");
  AppSchemeAnswer answer{200, file->mime, std::move(file->body), {{"Cache-Control", "no-cache"}}};
  if (request.path == "/" || request.path == kEntryPage) {
    answer.body = with_script_nonce(answer.body, content.script_nonce);
    if (content.headers_reach_page) {
      answer.headers.emplace_back("Content-Security-Policy", content.content_security_policy);
    } else {
      answer.body = with_policy_meta(answer.body, content.content_security_policy);
    }
  }
  return answer;
}

std::string with_policy_meta(const std::string& html, const std::string& policy) {
  // A policy element counts only inside the head and covers only what follows
  // it: before the first script or style sheet, at the latest at the head's
  // end, after the head's character set element.
  const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + html_escaped(policy) + "\">";
  std::size_t at = std::min({html.find("<script"), html.find("<link"), html.find("</head>")});
  if (at == std::string::npos) at = 0;
  std::string out = html;
  out.insert(at, meta);
  return out;
}

}  // namespace fenwa
