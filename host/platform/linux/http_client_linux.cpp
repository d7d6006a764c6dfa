/*
 * Carries out single HTTP requests on one libcurl handle that the client keeps for its lifetime,
 * so connections can be reused. Each request resets the handle, sets its options again, collects
 * the body through a size-checked callback and turns transport failures into HttpError. An error
 * status such as 404 is an ordinary response, and a redirect comes back with its target in
 * location.
 */
#include "host/platform/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace fenwa {
namespace {

// Clients may be built on several threads at once; the process-wide setup still runs a single
// time, before the first handle.
void ensure_global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct BodySink {
  std::string* body;
  std::size_t limit;
  bool over_limit = false;
};

// Stops the transfer (a short count fails it) once the body would pass its limit.
size_t append_body(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<BodySink*>(target);
  const std::size_t bytes = size * count;
  // The body never exceeds its limit, so this subtraction cannot wrap, while adding could. With a
  // limit of 100 and 90 bytes held, 10 more are accepted and 11 are refused.
  if (bytes > sink->limit - sink->body->size()) {
    sink->over_limit = true;
    return 0;
  }
  sink->body->append(data, bytes);
  return bytes;
}

}  // namespace

HttpClient::HttpClient(Options options) : options_(std::move(options)) {
  ensure_global_init();
  handle_ = curl_easy_init();
  if (!handle_) throw HttpError("curl_easy_init failed");
}

HttpClient::~HttpClient() { curl_easy_cleanup(static_cast<CURL*>(handle_)); }

HttpResponse HttpClient::perform(const std::string& url, const Fields& headers, const std::string_view* post_body,
                                 std::size_t body_limit) {
  // Comes first, so a passed deadline throws before the handle is touched.
  const auto [connect, total] = request_limits();
  CURL* curl = static_cast<CURL*>(handle_);
  // Reset clears the previous request's options but keeps open connections.
  curl_easy_reset(curl);

  std::unique_ptr<curl_slist, ListDeleter> header_list;
  for (const auto& [name, value] : headers) {
    const std::string line = name + ": " + value;
    // Append returns the list's head, usually the pointer already owned. It is released before the
    // reset, which would otherwise free the list it is about to keep; on null the old list stays
    // owned and is freed by the throw.
    curl_slist* grown = curl_slist_append(header_list.get(), line.c_str());
    if (!grown) throw HttpError("out of memory");
    header_list.release();
    header_list.reset(grown);
  }

  HttpResponse response;
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // followed by the shared code, on its own origin only
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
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
    // The size is given because the view has no terminator and may contain NULs. libcurl does not
    // copy the body, so it must live until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post_body->data());
  }

  const CURLcode code = curl_easy_perform(curl);
  // The handle outlives error_text, so it must not keep a pointer to it.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  // Tested before the code, since libcurl reports the stopped transfer only as a write error.
  if (sink.over_limit) fail_over_limit(body_limit);
  if (code != CURLE_OK) {
    throw HttpError(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code)));
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  // libcurl gives a redirect's target already resolved against the request.
  char* location = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) response.location = location;
  return response;
}

}  // namespace fenwa
