#pragma once
// The page side of the command bridge, shared by every window backend: the
// script that defines `window.__FENWA__` (invoke, listen, settings, platform)
// and `window.__FENWA_EVENT__`, and the script that hands the page an event.
// A backend supplies only its transport: script text that defines
// `invoke(name, args)` from `message(name, args)`, the JSON text of one call,
// which throws kCallTooLargeText for a call over the host's size cap (the
// call's promise then rejects with it, on every engine).
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "host/json.h"

namespace fenwa {

inline constexpr const char* kCallTooLargeText =
    "调用数据超过 64 MiB，未发送 (the call is larger than 64 MiB and was not sent)";

struct PageBridgeScript {
  std::string origin;         // the app's origin; the script does nothing elsewhere
  std::string token;          // the per-start token every call carries
  nlohmann::json settings;    // window.__FENWA__.settings
  std::string transport;      // defines `invoke`; may use `token` and `message`
};

std::string page_bridge_script(const PageBridgeScript& parts);

// Script that calls the page's event listeners for `event` with `payload`.
std::string page_event_script(const std::string& event, const nlohmann::json& payload);

// A value as a JavaScript literal (JSON text, ASCII only, keys in their order).
template <typename BasicJson>
std::string script_literal(const BasicJson& value) {
  return json_text(value, -1, true);
}

// Logs why a page message was dropped, once per reason: a page that keeps
// sending bad messages cannot fill the log.
class DroppedMessageLog {
 public:
  void add(const std::string& why);

 private:
  std::set<std::string> logged_;
};

}  // namespace fenwa
