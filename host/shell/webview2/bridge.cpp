/*
 * Carries page calls to the host and brings answers and events back over WebView2 web messages.
 * on_message() filters a message by origin, shape, answer number and token in turn, and only then
 * dispatches the call with a Reply that remembers its number. The page script keeps one pending
 * promise per number, and the reply's message settles it. Rejected messages are recorded in
 * dropped_ and get no answer, so their promises stay pending.
 */
#include "host/shell/webview2/bridge.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/json.h"
#include "host/shell/bridge_message.h"
#include "host/shell/content_policy.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa::webview2 {
namespace {

// The transport: one pending promise per answer number.
constexpr const char* kTransport = R"JS(const webview = window.chrome.webview;
  const pending = new Map();
  let lastAnswer = 0;
  webview.addEventListener("message", (event) => {
    const data = event.data;
    if (data && typeof data.event === "string") {
      if (window.__FENWA_EVENT__) window.__FENWA_EVENT__(data.event, data.payload);
      return;
    }
    const waiting = data && pending.get(data.answer);
    if (!waiting) return;
    pending.delete(data.answer);
    if (data.ok) waiting.resolve(JSON.parse(data.value));
    else waiting.reject(data.error);
  });
  const invoke = (name, args) => {
    const text = message(name, args);
    const answer = ++lastAnswer;
    return new Promise((resolve, reject) => {
      pending.set(answer, { resolve, reject });
      webview.postMessage(answer + " " + text);
    });
  };)JS";

// A string the view hands over and the receiver frees.
std::wstring take(LPWSTR text) {
  // Copied before the free; a null pointer becomes an empty string, and CoTaskMemFree accepts
  // null.
  std::wstring value = text ? text : L"";
  CoTaskMemFree(text);
  return value;
}

std::optional<std::uint64_t> answer_number(std::string_view text) {
  unsigned long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be digits, so "12x" is refused because parsing stops before the end. The
  // page counts from 1, which rules out 0, and above 2^53 a JavaScript number no longer holds
  // every integer exactly, so an echoed number might not match its pending entry.
  if (error != std::errc() || end != text.data() + text.size() || number == 0 || number > (1ull << 53)) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

Bridge::Bridge(std::string origin, std::string token, Dispatch dispatch, PostToMain post_to_main)
    : origin_(std::move(origin)),
      token_(std::move(token)),
      dispatch_(std::move(dispatch)),
      post_to_main_(std::move(post_to_main)) {}

std::string Bridge::page_script(const nlohmann::json& settings) const {
  return page_bridge_script({origin_, token_, settings, kTransport});
}

void Bridge::on_message(ICoreWebView2WebMessageReceivedEventArgs& args, const PostJson& post) {
  LPWSTR source = nullptr;
  // The short circuit matters: take() runs only after get_Source succeeded and has set the
  // pointer.
  if (FAILED(args.get_Source(&source)) || origin_of(win::to_utf8(take(source))) != origin_) {
    dropped_.add("message from another origin");
    return;
  }
  LPWSTR raw = nullptr;
  if (FAILED(args.TryGetWebMessageAsString(&raw))) {
    dropped_.add("message is not a string");
    return;
  }
  const std::string text = win::to_utf8(take(raw));
  const std::size_t space = text.find(' ');
  // For "7 abc" the space is at index 1, the number is 7 and the call text is "abc". A leading
  // space leaves an empty number, which is refused like a missing space.
  const auto answer = space == std::string::npos ? std::nullopt : answer_number(std::string_view(text).substr(0, space));
  if (!answer) {
    dropped_.add("message has no answer number");
    return;
  }
  std::string why;
  std::optional<BridgeCall> call = read_bridge_message(std::string_view(text).substr(space + 1), token_, why);
  if (!call) {
    dropped_.add(why);
    return;
  }
  // The view outlives the process's commands: the window closes only as the process ends.
  Reply reply = [post, post_to_main = post_to_main_, number = *answer](Answer result) {
    // The page deletes its pending entry on the first answer, so a second one with the same number
    // is ignored.
    Json message = {{"answer", number}, {"ok", result.ok}};
    if (result.ok) {
      // The value travels as JSON text inside the JSON message, because the page runs JSON.parse
      // on it; a null result is sent as the string "null".
      message["value"] = json_text(result.value);
    } else {
      message["error"] = result.error();
    }
    // The text is built on whichever thread replies, and only the posting moves to the main
    // thread. Everything captured is a copy, so the reply can come after on_message() has returned
    // and `args` is gone.
    post_to_main([post, text = win::to_wide(json_text(message))] { post(text); });
  };
  dispatch_(call->name, call->args, std::move(reply));
}

std::wstring Bridge::event_message(const std::string& event, const nlohmann::json& payload) {
  // The page recognises an event by its string `event` member and tests that before looking for an
  // answer number.
  return win::to_wide(json_text(Json{{"event", event}, {"payload", payload}}));
}

}  // namespace fenwa::webview2
