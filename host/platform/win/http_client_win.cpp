/*
 * Sends one GET or POST over WinHTTP and collects the status, the Location header and a body of
 * bounded size. The client holds one session handle for its whole life, while each request opens
 * its own connection and request handles, which close themselves on every way out. A failed
 * WinHTTP call that matters ends in an HttpError, built from the thread's last error code. The
 * time limit is counted from the start of the request and checked again before each piece of the
 * body.
 */
#include "host/platform/http_client.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>

#include "host/platform/win/wide_text_win.h"

namespace fenwa {
namespace {

// Closes a WinHTTP handle when its owner goes out of scope. In perform the connection is declared
// before the request, so the request handle is closed first.
struct InternetDeleter {
  void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

[[noreturn]] void fail() {
  // The code is read before anything else, since later system calls may overwrite it. For the same
  // reason fail() has to come directly after the call that failed.
  const DWORD error = GetLastError();
  if (error == ERROR_WINHTTP_TIMEOUT) throw HttpError("Timeout was reached");
  HMODULE module = GetModuleHandleW(L"winhttp.dll");
  wchar_t* buffer = nullptr;
  // WinHTTP keeps its messages in its own module, so that table is searched along with the
  // system's. If neither knows the code, error_text supplies a text with the number.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                          FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      module, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length ? win::to_utf8(std::wstring_view(buffer, length)) : win::error_text(error);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  throw HttpError(text);
}

int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A remainder under one millisecond is cut to zero and counts as expired. Zero must not reach
  // WinHttpSetTimeouts, which takes it as no time limit at all.
  if (left.count() <= 0) throw HttpError("Timeout was reached");
  return static_cast<int>(left.count());
}

}  // namespace

HttpClient::HttpClient(Options options) : options_(std::move(options)) {
  handle_ = WinHttpOpen(win::to_wide(options_.user_agent).c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  // Windows releases that do not know automatic proxy access refuse the first call; the session
  // then uses the default proxy configuration.
  if (!handle_) handle_ = WinHttpOpen(win::to_wide(options_.user_agent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!handle_) fail();
}

HttpClient::~HttpClient() { WinHttpCloseHandle(handle_); }

HttpResponse HttpClient::perform(const std::string& url, const Fields& headers, const std::string_view* post_body,
                                 std::size_t body_limit) {
  const auto [connect_limit, total_limit] = request_limits();
  // The clock starts before connecting, so time spent on connecting and on waiting for the headers
  // leaves less for the body.
  const auto deadline = std::chrono::steady_clock::now() + total_limit;
  const std::wstring wide_url = win::to_wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for a pointer into wide_url instead of a copy. The
  // parts are therefore valid only while wide_url lives and are not null-terminated, which is why
  // they are read with their lengths below.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts)) fail();
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    throw HttpError("Unsupported protocol: " + url);
  }

  const int connect = static_cast<int>(connect_limit.count());
  const int total = static_cast<int>(total_limit.count());
  WinHttpSetTimeouts(handle_, connect, connect, total, total);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  Internet connection(WinHttpConnect(handle_, host.c_str(), parts.nPort, 0));
  if (!connection) fail();
  // The path and the query come as separate parts and are joined again: "/a" and "?b=1" give
  // "/a?b=1".
  const std::wstring target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // The method depends on the pointer, not on the size: an empty body that is present still makes
  // a POST.
  Internet request(WinHttpOpenRequest(connection.get(), post_body ? L"POST" : L"GET", target.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (!request) fail();
  // Redirects are followed by the shared code, on the request's own origin only.
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);

  std::wstring header_lines;
  // Every field ends with its own CR LF, so one call can add them all; the length -1 below means
  // the text is null-terminated.
  for (const auto& [name, value] : headers) header_lines += win::to_wide(name + ": " + value + "\r\n");
  if (!header_lines.empty() &&
      !WinHttpAddRequestHeaders(request.get(), header_lines.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD)) {
    fail();
  }
  const DWORD body_size = post_body ? static_cast<DWORD>(post_body->size()) : 0;
  void* body = post_body ? const_cast<char*>(post_body->data()) : WINHTTP_NO_REQUEST_DATA;
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, body_size, body_size, 0)) fail();
  if (!WinHttpReceiveResponse(request.get(), nullptr)) fail();

  HttpResponse response;
  DWORD status = 0, status_size = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
    fail();
  }
  response.status = static_cast<long>(status);
  DWORD location_size = 0;
  // The first query has no buffer and is expected to fail, giving the needed size in bytes with
  // the terminator. The second gives the size without it: "/a" needs 6 bytes, then reports 4,
  // which leaves 2 characters. Without the header, location stays empty.
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                           &location_size, WINHTTP_NO_HEADER_INDEX) &&
      GetLastError() == ERROR_INSUFFICIENT_BUFFER && location_size > 0) {
    std::wstring location(location_size / sizeof(wchar_t), L'\0');
    if (WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location.data(),
                            &location_size, WINHTTP_NO_HEADER_INDEX)) {
      location.resize(location_size / sizeof(wchar_t));
      response.location = win::to_utf8(location);
    }
  }
  while (true) {
    // The receive limit shrinks to what is left of the total limit.
    const int left = milliseconds_left(deadline);
    WinHttpSetTimeouts(request.get(), connect, connect, left, left);
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request.get(), &available)) fail();
    if (available == 0) break;
    // The body never grows past body_limit, so this subtraction cannot wrap, while adding the two
    // sizes could. With a limit of 100 and 90 bytes held, 10 more are accepted and 11 are refused
    // before any memory is reserved for them.
    if (available > body_limit - response.body.size()) fail_over_limit(body_limit);
    const std::size_t filled = response.body.size();
    response.body.resize(filled + available);
    DWORD read = 0;
    if (!WinHttpReadData(request.get(), response.body.data() + filled, available, &read)) fail();
    // A read may deliver less than was announced, so the unused tail is cut off before the next
    // round appends at the end.
    response.body.resize(filled + read);
    if (read == 0) break;
  }
  return response;
}

}  // namespace fenwa
