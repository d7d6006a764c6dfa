/*
 * Connects the page's invoke calls to the host and sends host events back. The constructor injects
 * a script carrying a fresh token and registers a message handler; on_message() checks each post
 * against that token and passes the call to the dispatch function with a Reply. The Reply may fire
 * on another thread, so the answer goes through a PendingReply to answer_on_main(), which alone
 * touches WebKit's reply object. deliver() goes the other way, running an event script in the
 * view.
 */
#include "host/shell/gtk/bridge.h"

#include <optional>

#include "host/shell/bridge_message.h"
#include "host/shell/bridge_script.h"
#include "host/shell/content_policy.h"
#include "host/shell/navigation_policy.h"

namespace fenwa {
namespace {

// The same name stands in kTransport's messageHandlers and in the signal detail
// "script-message-with-reply-received::fenwa"; change all three together.
constexpr const char* kHandlerName = "fenwa";

// The transport: WebKit's script message handler answers each post with a promise.
constexpr const char* kTransport = R"JS(const handler = window.webkit.messageHandlers.fenwa;
  const invoke = (name, args) =>
    handler.postMessage(message(name, args)).then(
      (answer) => JSON.parse(answer),
      (error) => { throw error && typeof error.message === "string" ? error.message : String(error); });)JS";

// One pending answer to the page: holds the reply and the context to build values in.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  Answer answer;
};

// Settles the page's promise: a value goes as JSON text, which the transport parses, and an error
// rejects it. Releases the two references on_message() took and the PendingReply itself, so it
// must run once for each.
gboolean answer_on_main(gpointer data) {
  auto* pending = static_cast<PendingReply*>(data);
  if (pending->answer.ok) {
    JSCValue* value = jsc_value_new_string(pending->context, json_text(pending->answer.value).c_str());
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(pending->reply, pending->answer.error().c_str());
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
  return G_SOURCE_REMOVE;
}

}  // namespace

Bridge::Bridge(WebKitUserContentManager* manager, BridgeOptions options)
    : manager_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager))), options_(std::move(options)), token_(new_script_nonce()) {
  const std::string source = page_bridge_script({options_.origin, token_, options_.settings, kTransport});
  const std::string pattern = options_.origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  // Connected before the handler is registered, so that no message can arrive without a listener.
  g_signal_connect(manager, "script-message-with-reply-received::fenwa", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
}

Bridge::~Bridge() {
  // The signal carries a bare `this`, so it must be gone before the bridge is.
  g_signal_handlers_disconnect_by_data(manager_, this);
  g_object_unref(manager_);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
  // Nothing may leave a signal handler by exception: that would end the process.
  try {
    const Bridge& bridge = *static_cast<Bridge*>(self);
    std::string why = "message is not a string";
    std::optional<BridgeCall> call;
    if (jsc_value_is_string(message)) {
      gchar* text = jsc_value_to_string(message);
      call = read_bridge_message(text, bridge.token_, why);
      g_free(text);
    }
    if (!call) {
      bridge.dropped_.add(why);
      return FALSE;  // not a call of the app's page: ignored
    }
    // The reply and context must outlive this handler, since the host may answer later. Each
    // answer gives both references back, so a Reply is to be called once only.
    auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    Reply respond = [reply, context](Answer answer) {
      auto* pending = new PendingReply{reply, context, std::move(answer)};
      if (g_main_context_is_owner(g_main_context_default())) {
        answer_on_main(pending);  // a main command, answered inside its call
      } else {
        // From another thread the answer is queued for the main loop, because JSC values and
        // WebKit replies belong to the main thread.
        g_idle_add_full(G_PRIORITY_DEFAULT, answer_on_main, pending, nullptr);
      }
    };
    bridge.options_.dispatch(call->name, call->args, std::move(respond));
    return TRUE;
  } catch (const std::exception& error) {
    static_cast<Bridge*>(self)->dropped_.add(std::string("message failed: ") + error.what());
    return FALSE;
  }
}

void Bridge::deliver(WebKitWebView* view, const std::string& event, const nlohmann::json& payload) const {
  const gchar* uri = webkit_web_view_get_uri(view);
  // With no page of the app's origin loaded, the event is dropped, not kept for later.
  if (!uri || !is_page_of(uri, options_.origin)) return;
  const std::string script = page_event_script(event, payload);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace fenwa
