#include "host/token/login_page.h"

#include "host/app_info.h"
#include "host/html_text.h"

namespace fenwa {
namespace {

struct LoginTexts {
  const char* html_lang;
  const char* title;
  const char* lead;
  const char* authorize;
  const char* loading;
  const char* authorizing;
  const char* done;
  const char* failed;
  const char* script_failed;
  const char* no_token;
  const char* token_label;
  const char* open;
  const char* copy;
  const char* copied;
};

constexpr LoginTexts kChinese = {
    "zh-CN",
    "登录 Fenwa",
    "使用你的 Apple Music 账号授权 Fenwa。授权后将自动返回 Fenwa；若没有返回，请复制下方的凭据，粘贴到 Fenwa 登录界面的手动输入框中。",
    "使用 Apple Music 授权",
    "正在加载 MusicKit...",
    "正在等待 Apple 授权...",
    "授权成功，正在返回 Fenwa。",
    "授权失败：",
    "MusicKit 脚本加载失败，请检查网络连接后刷新页面",
    "Apple 没有返回用户凭据",
    "Music User Token",
    "打开 Fenwa",
    "复制",
    "已复制",
};

constexpr LoginTexts kEnglish = {
    "en",
    "Sign in to Fenwa",
    "Authorize Fenwa with your Apple Music account. Fenwa opens by itself afterwards; if it does not, copy the token below and paste it into Fenwa's sign-in screen.",
    "Authorize with Apple Music",
    "Loading MusicKit...",
    "Waiting for Apple's authorization...",
    "Authorized. Returning to Fenwa.",
    "Authorization failed: ",
    "The MusicKit script did not load. Check the network connection and reload the page.",
    "Apple returned no user token",
    "Music User Token",
    "Open Fenwa",
    "Copy",
    "Copied",
};

// scheme://host[:port] of an absolute address, or empty.
std::string origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const auto path_start = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, path_start));
}

constexpr std::string_view kScript = R"js(// Configures MusicKit with the page's developer token, lets the user
// authorise, then hands the music user token to Fenwa.
(function () {
  "use strict";
  var root = document.getElementById("login");
  var button = document.getElementById("authorize");
  var status = document.getElementById("status");
  var result = document.getElementById("result");
  var tokenBox = document.getElementById("user-token");
  var openLink = document.getElementById("open-fenwa");
  var copyButton = document.getElementById("copy");
  // The state of the sign-in Fenwa started, handed back so that Fenwa knows it asked for this link.
  var state = new URLSearchParams(window.location.search).get("state");
  function text(name) { return root.getAttribute("data-text-" + name) || ""; }

  function musicKitLoaded() {
    return new Promise(function (resolve, reject) {
      if (window.MusicKit) return resolve(window.MusicKit);
      document.addEventListener("musickitloaded", function () { resolve(window.MusicKit); }, { once: true });
      setTimeout(function () { reject(new Error(text("script-failed"))); }, 20000);
    });
  }

  function fail(error) {
    status.textContent = text("failed") + (error && error.message ? error.message : String(error));
    button.disabled = false;
  }

  var configured = musicKitLoaded().then(function (musicKit) {
    return musicKit.configure({
      developerToken: root.getAttribute("data-developer-token"),
      app: { name: root.getAttribute("data-app-name"), build: root.getAttribute("data-app-build") },
    });
  });
  configured.then(function () {
    status.textContent = "";
    button.disabled = false;
  }, fail);

  button.addEventListener("click", function () {
    button.disabled = true;
    status.textContent = text("authorizing");
    configured
      .then(function (instance) { return (instance || window.MusicKit.getInstance()).authorize(); })
      .then(function (token) {
        if (typeof token !== "string" || token === "") throw new Error(text("no-token"));
        var link = "fenwa:?token=" + encodeURIComponent(token);
        if (state) link += "&state=" + encodeURIComponent(state);
        tokenBox.textContent = token;
        openLink.href = link;
        result.hidden = false;
        status.textContent = text("done");
        window.location.href = link;
      })
      .catch(fail);
  });

  copyButton.addEventListener("click", function () {
    var done = function () { copyButton.textContent = text("copied"); };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(tokenBox.textContent).then(done, function () { window.getSelection().selectAllChildren(tokenBox); });
    } else {
      window.getSelection().selectAllChildren(tokenBox);
    }
  });
})();
)js";

}  // namespace

std::string login_language(std::string_view requested) { return requested == "en" ? "en" : "zh-Hans"; }

std::string login_page_html(std::string_view language, std::string_view developer_token, std::string_view musickit_script_url) {
  const LoginTexts& t = login_language(language) == "en" ? kEnglish : kChinese;
  std::string html;
  html += "<!doctype html>\n<html lang=\"";
  html += t.html_lang;
  html += "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n";
  html += "<meta name=\"referrer\" content=\"no-referrer\">\n<title>" + html_escaped(t.title) + "</title>\n";
  html += "<script src=\"" + html_escaped(musickit_script_url) + "\" async></script>\n";
  html += std::string("<script src=\"") + kLoginScriptPath + "\" defer></script>\n";
  html += R"(<style>
body{margin:0;min-height:100vh;display:grid;place-items:center;background:#0b0b10;color:#ececef;font:15px/1.6 system-ui,sans-serif}
main{max-width:460px;margin:24px;padding:32px;border-radius:24px;background:#12121a;border:1px solid #ffffff1a}
h1{margin:0 0 8px;font-size:22px;color:#fff}
button,a.button{display:inline-block;margin:12px 8px 12px 0;padding:10px 20px;border:0;border-radius:999px;color:#fff;font:inherit;text-decoration:none;cursor:pointer;background:linear-gradient(90deg,#ff6b88,#dd3558)}
button:disabled{opacity:.5;cursor:default}
code{display:block;padding:8px 12px;border-radius:10px;background:#ffffff1a;user-select:all;word-break:break-all}
#status{min-height:1.6em;color:#b5b5bf}
</style>
</head>
)";
  html += "<body>\n<main id=\"login\" data-developer-token=\"" + html_escaped(developer_token) + "\"";
  html += std::string(" data-app-name=\"") + app_info::kName + "\" data-app-build=\"" + app_info::kVersion + "\"";
  const std::pair<const char*, const char*> data_texts[] = {
      {"authorizing", t.authorizing}, {"done", t.done},         {"failed", t.failed},
      {"script-failed", t.script_failed}, {"no-token", t.no_token}, {"copied", t.copied},
  };
  for (const auto& [name, value] : data_texts) html += std::string(" data-text-") + name + "=\"" + html_escaped(value) + "\"";
  html += ">\n<h1>" + html_escaped(t.title) + "</h1>\n<p>" + html_escaped(t.lead) + "</p>\n";
  html += "<button type=\"button\" id=\"authorize\" disabled>" + html_escaped(t.authorize) + "</button>\n";
  html += "<p id=\"status\" role=\"status\">" + html_escaped(t.loading) + "</p>\n";
  html += "<section id=\"result\" hidden>\n<p>" + html_escaped(t.token_label) + "</p>\n<code id=\"user-token\"></code>\n";
  html += "<a class=\"button\" id=\"open-fenwa\" href=\"fenwa:\">" + html_escaped(t.open) + "</a>";
  html += "<button type=\"button\" id=\"copy\">" + html_escaped(t.copy) + "</button>\n</section>\n</main>\n</body>\n</html>\n";
  return html;
}

std::string_view login_page_script() { return kScript; }

std::string login_page_policy(std::string_view musickit_script_url) {
  std::string sources = "'self'";
  if (const std::string origin = origin_of(musickit_script_url); !origin.empty()) sources += " " + origin;
  return "script-src " + sources + "; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

bool serve_login_routes(const HttpRequest& request, HttpResponse& response, const std::function<std::string()>& developer_token,
                        std::string_view musickit_script_url) {
  if (request.method != "GET" && request.method != "HEAD") return false;
  if (request.path == kLoginPath) {
    response.set_header("Cache-Control", "no-store");
    response.set_header("Content-Security-Policy", login_page_policy(musickit_script_url));
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_content(login_page_html(login_language(request.parameter("lang")), developer_token(), musickit_script_url),
                         "text/html; charset=utf-8");
    return true;
  }
  if (request.path == kLoginScriptPath) {
    response.set_content(std::string(login_page_script()), "text/javascript; charset=utf-8");
    return true;
  }
  return false;
}

}  // namespace fenwa
