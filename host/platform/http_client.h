#pragma once
// A small blocking HTTP client, one per task: every request carries the
// client's User-Agent and runs under a connect and a total time limit, and all
// of the client's requests under its deadline, so a dead or hostile service
// cannot hang the task; a request may cap the size of its answer, so it cannot
// exhaust memory either. http and https only; up to 3 redirects followed, each
// to the request's own scheme, host and port (a redirect elsewhere fails). Not
// for use by two threads at once. The transport is the platform's (libcurl on
// Linux, WinHTTP on Windows: http_client_<platform>.cpp).
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fenwa {

// A request that could not be sent or whose answer did not arrive; the
// message is the transport's description of the failure.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HttpResponse {
  long status = 0;
  std::string body;
  // The Location header of a redirect (the transports follow none), as sent.
  std::string location;
};

class HttpClient {
 public:
  // Name/value pairs, sent in the given order.
  using Fields = std::vector<std::pair<std::string, std::string>>;

  struct Options {
    std::string user_agent;
    std::chrono::milliseconds connect_timeout{8000};
    std::chrono::milliseconds total_timeout{15000};
    // When set, no request runs past it (one time limit for a whole task).
    std::optional<std::chrono::steady_clock::time_point> deadline{};
  };

  // An answer body larger than this fails the request with HttpError.
  static constexpr std::size_t kNoBodyLimit = static_cast<std::size_t>(-1);

  // Throws HttpError when the transport cannot give a handle.
  explicit HttpClient(Options options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET on `url` with `query` appended form-encoded ("a+b", "%26"...).
  HttpResponse get(const std::string& url, const Fields& query = {}, const Fields& headers = {},
                   std::size_t body_limit = kNoBodyLimit);
  // POST of `body` as it stands; the caller names its Content-Type in `headers`.
  HttpResponse post(const std::string& url, std::string_view body, const Fields& headers = {},
                    std::size_t body_limit = kNoBodyLimit);

 private:
  // One request, redirects not followed (the transport's).
  HttpResponse perform(const std::string& url, const Fields& headers, const std::string_view* post_body,
                       std::size_t body_limit);
  // The request with its redirects followed.
  HttpResponse follow(std::string url, const Fields& headers, const std::string_view* post_body,
                      std::size_t body_limit);

  // The connect and total limits of the next request: the client's, the total
  // shortened to what is left before the deadline (HttpError once it passed).
  std::pair<std::chrono::milliseconds, std::chrono::milliseconds> request_limits() const;
  // The failure of an answer larger than `body_limit`.
  [[noreturn]] static void fail_over_limit(std::size_t body_limit);

  Options options_;
  void* handle_;  // the transport's handle (CURL*, WinHTTP session)
};

inline constexpr int kMaxRedirects = 3;

// `text` form-encoded: unreserved characters kept, space as "+", the rest %xx.
std::string form_encode(std::string_view text);
// `url` with `query` appended ("?" or "&"), each "name=value" form-encoded.
std::string with_query(const std::string& url, const HttpClient::Fields& query);

}  // namespace fenwa
