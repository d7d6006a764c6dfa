#pragma once
// The sign-in page: it loads the MusicKit script, lets the user authorise
// with Apple, then hands the music user token to Fenwa by opening
// "fenwa:?token=...&state=..." (the state of the sign-in Fenwa started, from
// the page's own address) and shows it with a copy button. Served by the token
// service and, for a user's own key, by the app on 127.0.0.1. The page holds
// only the developer token, never the key that signed it.
#include <functional>
#include <string>
#include <string_view>

#include "host/token/http_server.h"

namespace fenwa {

inline constexpr const char* kLoginPath = "/login";
inline constexpr const char* kLoginScriptPath = "/login.js";
// Where Apple serves the MusicKit script, version 3.
inline constexpr const char* kMusicKitScriptUrl = "https://js-cdn.music.apple.com/musickit/v3/musickit.js";

// "en" for "en", "zh-Hans" for anything else.
std::string login_language(std::string_view requested);

// The page in `language` (see login_language).
std::string login_page_html(std::string_view language, std::string_view developer_token, std::string_view musickit_script_url);

// The page's own script, served at kLoginScriptPath.
std::string_view login_page_script();

// The Content-Security-Policy of the page: scripts from itself and the MusicKit script's origin only.
std::string login_page_policy(std::string_view musickit_script_url);

// Answers a GET of kLoginPath with the page (and its headers) and of
// kLoginScriptPath with its script, asking `developer_token` for the page;
// false for any other request.
bool serve_login_routes(const HttpRequest& request, HttpResponse& response, const std::function<std::string()>& developer_token,
                        std::string_view musickit_script_url);

}  // namespace fenwa
