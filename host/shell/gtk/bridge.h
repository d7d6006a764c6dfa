#pragma once
// The command bridge between the page and the host: the page's
// window.__FENWA__ (injected at document start into the top frame of the
// app's own origin only), a script message handler with reply for invoke,
// and event delivery into the page.
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "host/command_answer.h"
#include "host/json_document.h"
#include "host/shell/bridge_script.h"

namespace fenwa {

// Carries one call to the host. `reply` may be called from any thread; the
// bridge answers the page on the main thread.
// The arguments live as long as the call's message: until `dispatch` returns.
using BridgeDispatch = std::function<void(const std::string& name, const JsonNode& args, Reply reply)>;

struct BridgeOptions {
  std::string origin;                    // only pages of this origin get the bridge
  nlohmann::json settings;               // window.__FENWA__.settings
  BridgeDispatch dispatch;
};

class Bridge {
 public:
  // Installs the page script and the message handler on `manager`.
  Bridge(WebKitUserContentManager* manager, BridgeOptions options);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Delivers an event to `view`'s page when it is of the app's origin.
  void deliver(WebKitWebView* view, const std::string& event, const nlohmann::json& payload) const;

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);

  BridgeOptions options_;
  mutable DroppedMessageLog dropped_;
  std::string token_;  // known only to the injected script: messages without it are ignored
};

}  // namespace fenwa
