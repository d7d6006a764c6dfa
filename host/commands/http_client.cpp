/*
 * Holds the transport-independent part of the HTTP client: building the query string, working out
 * time limits and wording the size error. get and post both end in perform; the body pointer tells
 * them apart, null for get.
 */
#include "host/commands/http_client.h"

#include <algorithm>

namespace fenwa {

std::string form_encode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";  // as libcurl writes them
  std::string encoded;
  // Unsigned, since a negative char would give a negative index into kDigits. The two UTF-8 bytes
  // C3 A9 become "%c3%a9".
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
  // The query has to stand before the fragment, so that part is cut off and put back at the end:
  // "p?x=1#top" with a=b gives "p?x=1&a=b#top".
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

HttpResponse HttpClient::get(const std::string& url, const Fields& query, const Fields& headers,
                             std::size_t body_limit) {
  return perform(with_query(url, query), headers, nullptr, body_limit);
}

HttpResponse HttpClient::post(const std::string& url, std::string_view body, const Fields& headers,
                              std::size_t body_limit) {
  return perform(url, headers, &body, body_limit);
}

std::pair<std::chrono::milliseconds, std::chrono::milliseconds> HttpClient::request_limits() const {
  using std::chrono::milliseconds;
  milliseconds total = options_.total_timeout;
  if (options_.deadline) {
    // The cast drops fractions, so less than 1 ms left counts as 0 and throws. With 5000 ms left,
    // the default limits of 8000 and 15000 both become 5000.
    const auto left = std::chrono::duration_cast<milliseconds>(*options_.deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds(0)) throw HttpError("the task's time limit has passed");
    total = std::min(total, left);
  }
  return {std::min(options_.connect_timeout, total), total};
}

void HttpClient::fail_over_limit(std::size_t body_limit) {
  // Whole multiples of 1048576 are shown in MB: 2097152 gives "2 MB", 1500 gives "1500 bytes".
  const std::string size = body_limit % (1u << 20) == 0 ? std::to_string(body_limit >> 20) + " MB"
                                                        : std::to_string(body_limit) + " bytes";
  throw HttpError("the answer is larger than " + size);
}

}  // namespace fenwa
