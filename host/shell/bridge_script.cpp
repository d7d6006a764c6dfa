/*
 * Builds the JavaScript a window runs: one script, filled in from a template, sets up calls and
 * listeners, and a short script per event hands a payload to those listeners. Values enter as JSON
 * literals, except the transport, which goes in as code, and the size cap, which goes in as
 * digits. The event script needs the page script to have run first in the same page. A set of
 * reasons already seen keeps the log of dropped messages short.
 */
#include "host/shell/bridge_script.h"

#include <string>

#include "host/log.h"
#include "host/shell/bridge_message.h"

namespace fenwa {
namespace {

#if defined(_WIN32)
constexpr const char* kPlatform = "windows";
#else
constexpr const char* kPlatform = "linux";
#endif

// $ORIGIN, $TOKEN, $MAX_BYTES, $TOO_LARGE, $TRANSPORT, $SETTINGS and $PLATFORM are filled in. The
// transport and the listeners are kept inside this function, so the page's own
// scripts reach neither.
constexpr const char* kPageScript = R"JS((() => {
  if (window.top !== window || location.origin !== $ORIGIN) return;
  const token = $TOKEN;
  const maxBytes = $MAX_BYTES;
  // A call the host would drop for its size is refused here, with the same text on every engine.
  const message = (name, args) => {
    const text = JSON.stringify({ token, name: String(name), args: args === undefined ? {} : args });
    if (text.length > maxBytes / 3 && (text.length > maxBytes || new TextEncoder().encode(text).length > maxBytes)) {
      throw $TOO_LARGE;
    }
    return text;
  };
  $TRANSPORT
  // Whatever fails before the call is sent (its size, arguments JSON cannot
  // write) rejects the call's promise instead of throwing.
  const call = (name, args) => {
    try {
      return Promise.resolve(invoke(name, args));
    } catch (error) {
      return Promise.reject(typeof error === "string" ? error : String(error && error.message ? error.message : error));
    }
  };
  const listeners = new Map();
  const listen = (event, callback) => {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = (payload) => callback(payload);
    set.add(entry);
    return () => { set.delete(entry); };
  };
  Object.defineProperty(window, "__FENWA_EVENT__", {
    value: (event, payload) => {
      for (const entry of [...(listeners.get(event) || [])]) {
        try { entry(payload); } catch (error) { console.error("[event " + event + "]", error); }
      }
    },
  });
  Object.defineProperty(window, "__FENWA__", {
    enumerable: true,
    value: Object.freeze({ invoke: call, listen, settings: Object.freeze($SETTINGS), platform: $PLATFORM }),
  });
})();)JS";

}  // namespace

std::string page_bridge_script(const PageBridgeScript& parts) {
  // The first name that matches wins, so no name may be the start of another: a $TOKEN_ID listed
  // after $TOKEN would come out as the token followed by _ID.
  const std::pair<std::string_view, std::string> values[] = {
      {"$ORIGIN", script_literal(Json(parts.origin))},  {"$TOKEN", script_literal(Json(parts.token))},
      {"$TRANSPORT", parts.transport},               {"$SETTINGS", script_literal(parts.settings)},
      {"$PLATFORM", script_literal(Json(kPlatform))},
      {"$MAX_BYTES", std::to_string(kMaxBridgeMessageBytes)},
      {"$TOO_LARGE", script_literal(Json(kCallTooLargeText))},
  };
  // One pass over the template: what is filled in is never searched again.
  const std::string_view text = kPageScript;
  std::string script;
  std::size_t from = 0;
  for (auto at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1)) {
    for (const auto& [name, value] : values) {
      if (text.compare(at, name.size(), name) != 0) continue;
      script.append(text, from, at - from).append(value);
      from = at + name.size();
      // The loop searches from at + 1, which is now exactly from. With $ORIGIN at 100, from
      // becomes 107 and at 106, so a placeholder that follows directly is still found.
      at = from - 1;
      break;
    }
  }
  return script.append(text, from);
}

std::string page_event_script(const std::string& event, const nlohmann::json& payload) {
  // Where the page script returned early, as in a page of another origin, the function is
  // undefined and the guard turns the event into nothing instead of an error.
  return "window.__FENWA_EVENT__ && window.__FENWA_EVENT__(" + script_literal(Json(event)) + ", " +
         script_literal(payload) + ");";
}

void DroppedMessageLog::add(const std::string& why) {
  // This holds the log down only while reasons are fixed texts: one that quoted the message would
  // be new each time, and both the set and the log would grow.
  if (!logged_.insert(why).second) return;
  log_line("dropped a page message (" + why + "); further ones like it are not logged");
}

}  // namespace fenwa
