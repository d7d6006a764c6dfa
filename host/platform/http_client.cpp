/*
 * Turns get() and post() into requests through perform(), with the query encoded and redirects
 * followed here. Each redirect target is resolved against the current address and compared with
 * the origin of the first one before it is requested, so headers and body are not sent on to
 * another scheme, host or port. request_limits() and fail_over_limit() supply the time limits and
 * the error for an oversized answer.
 */
#include "host/platform/http_client.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace fenwa {

// Works on bytes, so each byte of a UTF-8 character is escaped by itself: "é" becomes "%c3%a9". A
// literal "+" becomes "%2b", since "+" stands for a space.
std::string form_encode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";  // as libcurl writes them
  std::string encoded;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      encoded += static_cast<char>(c);
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kDigits[c >> 4];
      encoded += kDigits[c & 0xf];
    }
  }
  return encoded;
}

std::string with_query(const std::string& url, const HttpClient::Fields& query) {
  std::string joined = url;
  // The fragment is cut off first and put back last, so a "?" inside it is not taken for a query.
  // Adding a = "b c" to "/p?x=1#f" gives "/p?x=1&a=b+c#f".
  const std::size_t fragment = joined.find('#');
  const std::string tail = fragment == std::string::npos ? std::string() : joined.substr(fragment);
  if (fragment != std::string::npos) joined.resize(fragment);
  char separator = joined.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [name, value] : query) {
    joined += separator;
    joined += form_encode(name);
    joined += '=';
    joined += form_encode(value);
    separator = '&';
  }
  return joined + tail;
}

namespace {

// Where the path of an absolute address begins (its length when it has none).
std::size_t path_start(const std::string& url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return 0;
  // A query or fragment can follow the host directly, so looking for "/" alone would not do.
  const std::size_t at = url.find_first_of("/?#", scheme_end + 3);
  return at == std::string::npos ? url.size() : at;
}

std::string lowercase_ascii(std::string text) {
  // The unsigned char matters: std::tolower is undefined for negative values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool is_redirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// "scheme://host:port" of an absolute http or https address, lower case, the
// default port filled in; empty for anything else.
std::string request_origin(const std::string& url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  const std::string scheme = lowercase_ascii(url.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") return {};
  std::string authority = url.substr(scheme_end + 3, path_start(url) - scheme_end - 3);
  // User and password before the last "@" do not count towards the origin.
  if (const std::size_t user = authority.rfind('@'); user != std::string::npos) authority.erase(0, user + 1);
  authority = lowercase_ascii(authority);
  // A port after the host (after the closing bracket of an IPv6 literal).
  const std::size_t colon = authority.rfind(':');
  // In "[::1]" the last colon lies inside the brackets, so no port is found; in "[::1]:8080" it
  // follows them.
  const bool has_port = colon != std::string::npos && authority.find(']', colon) == std::string::npos;
  if (!has_port || colon + 1 == authority.size()) {
    // A bare trailing colon, as in "host:", means the default port too.
    if (has_port) authority.pop_back();
    authority += scheme == "https" ? ":443" : ":80";
  }
  if (authority.empty() || authority.front() == ':') return {};
  return scheme + "://" + authority;
}

// `location` (a redirect's target, absolute or relative) resolved against `base`.
std::string resolve_location(const std::string& base, const std::string& location) {
  // An absolute target begins with its scheme: a letter, then letters, digits, "+", "-" or "." up to ":".
  const std::size_t colon = location.find(':');
  // In "a/b:c" the "/" before the colon rules out a scheme, so it is treated as a relative path.
  if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(location[0])) &&
      std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(colon), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      })) {
    return location;
  }
  // Only the scheme and its colon are kept from `base`; the target brings its own host.
  if (location.rfind("//", 0) == 0) return base.substr(0, base.find("://") + 1) + location;
  const std::string origin = base.substr(0, path_start(base));
  if (!location.empty() && location.front() == '/') return origin + location;
  const std::string_view rest = std::string_view(base).substr(origin.size());
  const std::string_view given = rest.substr(0, rest.find_first_of("?#"));
  const std::string_view path = given.empty() ? std::string_view("/") : given;
  if (!location.empty() && location.front() == '?') return origin + std::string(path) + location;
  // Replaces what follows the last "/": "/a/b" with "c" gives "/a/c".
  return origin + std::string(path.substr(0, path.rfind('/') + 1)) + location;
}

}  // namespace

HttpResponse HttpClient::follow(std::string url, const Fields& headers, const std::string_view* post_body,
                                std::size_t body_limit) {
  // Taken once, from the first address. If it is empty, a direct answer is still returned but a
  // redirect is refused.
  const std::string origin = request_origin(url);
  for (int redirects = 0;; ++redirects) {
    // A null `post_body` asks for a GET; once a redirect has dropped the body, later ones do not
    // bring it back.
    HttpResponse response = perform(url, headers, post_body, body_limit);
    if (!is_redirect(response.status) || response.location.empty()) return response;
    // Tested after the answer has come, so up to kMaxRedirects + 1 requests are made.
    if (redirects == kMaxRedirects) throw HttpError("more than " + std::to_string(kMaxRedirects) + " redirects");
    url = resolve_location(url, response.location);
    if (origin.empty() || request_origin(url) != origin) {
      throw HttpError("a redirect to another scheme, host or port was refused");
    }
    // A POST turned away with 301, 302 or 303 is asked again as a GET, as browsers do.
    if (response.status != 307 && response.status != 308) post_body = nullptr;
  }
}

HttpResponse HttpClient::get(const std::string& url, const Fields& query, const Fields& headers,
                             std::size_t body_limit) {
  return follow(with_query(url, query), headers, nullptr, body_limit);
}

HttpResponse HttpClient::post(const std::string& url, std::string_view body, const Fields& headers,
                              std::size_t body_limit) {
  return follow(url, headers, &body, body_limit);
}

std::pair<std::chrono::milliseconds, std::chrono::milliseconds> HttpClient::request_limits() const {
  using std::chrono::milliseconds;
  milliseconds total = options_.total_timeout;
  if (options_.deadline) {
    // Rounded down, so less than a millisecond left counts as passed.
    const auto left = std::chrono::duration_cast<milliseconds>(*options_.deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds(0)) throw HttpError("the task's time limit has passed");
    total = std::min(total, left);
  }
  // Connecting may not outlast the whole request: with 300 ms left to the deadline, a connect
  // limit of 5 s becomes 300 ms.
  return {std::min(options_.connect_timeout, total), total};
}

void HttpClient::fail_over_limit(std::size_t body_limit) {
  // A limit of 8388608 reads "8 MB", one of 1500 reads "1500 bytes".
  const std::string size = body_limit % (1u << 20) == 0 ? std::to_string(body_limit >> 20) + " MB"
                                                        : std::to_string(body_limit) + " bytes";
  throw HttpError("the answer is larger than " + size);
}

}  // namespace fenwa
