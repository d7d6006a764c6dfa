#pragma once
// window.__FENWA__ over WebView2's web messages. The page posts each call as
// the string "<answer number> <call text>" with chrome.webview.postMessage;
// the call is taken only from a document of the app's origin (the message's
// Source) and with the per-start token (bridge_message.h). Answers, and the
// host's events, go back as JSON web messages:
//   {"answer": n, "ok": true, "value": "<answer JSON text>"} or {"answer": n, "ok": false, "error": "..."}
//   {"event": "<name>", "payload": <value>}
#include <windows.h>

#include <WebView2.h>

#include <functional>
#include <string>

#include "host/command_table.h"
#include "host/json_document.h"
#include "host/shell/bridge_script.h"

namespace fenwa::webview2 {

using Dispatch = std::function<void(const std::string& name, const JsonNode& args, Reply reply)>;
// Sends one JSON web message to the page (PostWebMessageAsJson); main thread only.
using PostJson = std::function<void(const std::wstring& json)>;
// Runs a task on the main thread, after the current one.
using PostToMain = std::function<void(std::function<void()>)>;

class Bridge {
 public:
  Bridge(std::string origin, std::string token, Dispatch dispatch, PostToMain post_to_main);

  // The page script (document start, top frame): window.__FENWA__ with this transport.
  std::string page_script(const nlohmann::json& settings) const;

  // One WebMessageReceived event of a view; its answer goes to `post`. A
  // message that is not a call of the app's page is dropped (logged once per reason).
  void on_message(ICoreWebView2WebMessageReceivedEventArgs& args, const PostJson& post);

  // The web message that hands the page `event`.
  static std::wstring event_message(const std::string& event, const nlohmann::json& payload);

 private:
  std::string origin_;
  std::string token_;
  Dispatch dispatch_;
  PostToMain post_to_main_;
  DroppedMessageLog dropped_;
};

}  // namespace fenwa::webview2
