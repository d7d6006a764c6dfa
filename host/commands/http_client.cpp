#include "host/commands/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace fenwa {
namespace {

void ensure_global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// The URL with the query fields appended, each "name=value" form-encoded.
std::string with_query(const std::string& url, const HttpClient::Fields& query) {
  if (query.empty()) return url;
  std::unique_ptr<CURLU, UrlDeleter> parts(curl_url());
  if (!parts) throw HttpError("out of memory");
  if (CURLUcode code = curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0); code != CURLUE_OK) {
    throw HttpError(std::string(curl_url_strerror(code)) + ": " + url);
  }
  for (const auto& [name, value] : query) {
    const std::string field = name + "=" + value;
    if (CURLUcode code = curl_url_set(parts.get(), CURLUPART_QUERY, field.c_str(),
                                      CURLU_APPENDQUERY | CURLU_URLENCODE);
        code != CURLUE_OK) {
      throw HttpError(curl_url_strerror(code));
    }
  }
  char* joined = nullptr;
  if (CURLUcode code = curl_url_get(parts.get(), CURLUPART_URL, &joined, 0); code != CURLUE_OK) {
    throw HttpError(curl_url_strerror(code));
  }
  std::unique_ptr<char, TextDeleter> owned(joined);
  return joined;
}

struct BodySink {
  std::string* body;
  std::size_t limit;
  bool over_limit = false;
};

// Stops the transfer (a short count fails it) once the body would pass its limit.
size_t append_body(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<BodySink*>(target);
  const std::size_t bytes = size * count;
  if (bytes > sink->limit - sink->body->size()) {
    sink->over_limit = true;
    return 0;
  }
  sink->body->append(data, bytes);
  return bytes;
}

std::string size_text(std::size_t bytes) {
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

HttpClient::HttpClient(Options options) : options_(std::move(options)) {
  ensure_global_init();
  handle_ = curl_easy_init();
  if (!handle_) throw HttpError("curl_easy_init failed");
}

HttpClient::~HttpClient() { curl_easy_cleanup(static_cast<CURL*>(handle_)); }

HttpResponse HttpClient::get(const std::string& url, const Fields& query, const Fields& headers,
                             std::size_t body_limit) {
  return perform(with_query(url, query), headers, nullptr, body_limit);
}

HttpResponse HttpClient::post(const std::string& url, std::string_view body, const Fields& headers,
                              std::size_t body_limit) {
  return perform(url, headers, &body, body_limit);
}

HttpResponse HttpClient::perform(const std::string& url, const Fields& headers, const std::string_view* post_body,
                                 std::size_t body_limit) {
  using std::chrono::milliseconds;
  milliseconds total = options_.total_timeout;
  if (options_.deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(*options_.deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds(0)) throw HttpError("the task's time limit has passed");
    total = std::min(total, left);
  }
  const milliseconds connect = std::min(options_.connect_timeout, total);
  CURL* curl = static_cast<CURL*>(handle_);
  // Reset clears the previous request's options but keeps open connections.
  curl_easy_reset(curl);

  std::unique_ptr<curl_slist, ListDeleter> header_list;
  for (const auto& [name, value] : headers) {
    const std::string line = name + ": " + value;
    curl_slist* grown = curl_slist_append(header_list.get(), line.c_str());
    if (!grown) throw HttpError("out of memory");
    header_list.release();
    header_list.reset(grown);
  }

  HttpResponse response;
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
  BodySink sink{&response.body, body_limit};
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  if (post_body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post_body->data());
  }

  const CURLcode code = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (sink.over_limit) throw HttpError("the answer is larger than " + size_text(body_limit));
  if (code != CURLE_OK) {
    throw HttpError(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code)));
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace fenwa
