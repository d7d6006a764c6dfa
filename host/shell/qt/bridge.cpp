#include "host/shell/qt/bridge.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <stdexcept>

#include "host/shell/content_policy.h"

namespace fenwa {
namespace {

// The page side of the bridge. $CHANNEL (Qt's channel client), $TOKEN,
// $SETTINGS and $ORIGIN are filled in. The client and the transport are kept
// inside this function, so the page's own scripts reach neither.
constexpr const char* kPageScript = R"JS((() => {
  if (window.top !== window || location.origin !== $ORIGIN || typeof qt !== "object") return;
  const transport = qt.webChannelTransport;
  $CHANNEL
  const token = $TOKEN;
  const listeners = new Map();
  const pending = new Map();
  let next = 0;
  let endpoint = null;
  const waiting = [];
  new QWebChannel(transport, (channel) => {
    endpoint = channel.objects.fenwa;
    for (const message of waiting.splice(0)) endpoint.call(message);
  });
  const send = (message) => (endpoint ? endpoint.call(message) : waiting.push(message));
  const invoke = (name, args) =>
    new Promise((resolve, reject) => {
      const id = ++next;
      pending.set(id, { resolve, reject });
      send(JSON.stringify({ token, id, name: String(name), args: args === undefined ? {} : args }));
    });
  const listen = (event, callback) => {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = (payload) => callback(payload);
    set.add(entry);
    return () => { set.delete(entry); };
  };
  Object.defineProperty(window, "__FENWA_ANSWER__", {
    value: (id, ok, value) => {
      const entry = pending.get(id);
      if (!entry) return;
      pending.delete(id);
      if (ok) entry.resolve(value); else entry.reject(String(value));
    },
  });
  Object.defineProperty(window, "__FENWA_EVENT__", {
    value: (event, payload) => {
      for (const entry of [...(listeners.get(event) || [])]) {
        try { entry(payload); } catch (error) { console.error("[event " + event + "]", error); }
      }
    },
  });
  Object.defineProperty(window, "__FENWA__", {
    enumerable: true,
    value: Object.freeze({ invoke, listen, settings: Object.freeze($SETTINGS), platform: "linux" }),
  });
})();)JS";

std::string filled(std::string text, const std::string& name, const std::string& value) {
  for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
  return text;
}

std::string js(const nlohmann::json& value) { return value.dump(-1, ' ', true); }

std::string channel_client() {
  QFile file(":/qtwebchannel/qwebchannel.js");
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the web channel client script is missing");
  return file.readAll().toStdString();
}

}  // namespace

Bridge::Bridge(QWebEnginePage* page, BridgeOptions options)
    : page_(page),
      options_(std::move(options)),
      token_(new_script_nonce()),
      endpoint_([this](const QString& message) { receive(message); }) {
  const std::string source =
      filled(filled(filled(filled(kPageScript, "$ORIGIN", js(options_.origin)), "$TOKEN", js(token_)), "$SETTINGS",
                    js(options_.settings)),
             "$CHANNEL", channel_client());
  QWebEngineScript script;
  script.setName("fenwa-bridge");
  script.setSourceCode(QString::fromStdString(source));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page_->scripts().insert(script);
  channel_.registerObject("fenwa", &endpoint_);
  page_->setWebChannel(&channel_, QWebEngineScript::MainWorld);
}

Bridge::~Bridge() {
  *alive_ = false;
  page_->setWebChannel(nullptr);
}

bool Bridge::page_is_own() const {
  const QUrl url = page_->url();
  return url.scheme() + "://" + url.authority() == QString::fromStdString(options_.origin);
}

void Bridge::run_in_page(const std::string& script) const {
  page_->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld);
}

void Bridge::receive(const QString& message) {
  if (!page_is_own()) return;  // the top frame left the app's origin: ignored
  Json call = Json::parse(message.toStdString(), nullptr, false);
  if (!call.is_object() || !call.contains("token") || !call["token"].is_string() || call["token"] != token_ ||
      !call.contains("id") || !call["id"].is_number_unsigned() || !call.contains("name") || !call["name"].is_string()) {
    return;  // not from the app's page: ignored
  }
  const auto id = call["id"].get<std::uint64_t>();
  Json args = call.contains("args") ? std::move(call["args"]) : Json::object();
  std::weak_ptr<bool> alive = alive_;
  options_.dispatch(call["name"].get<std::string>(), std::move(args),
                    [this, alive, id, post = options_.post_to_main](Answer answer) {
    post([this, alive, id, answer = std::move(answer)] {
      if (alive.expired() || !page_is_own()) return;
      const std::string value = answer.ok ? js(answer.value) : js(answer.error());
      run_in_page("window.__FENWA_ANSWER__ && window.__FENWA_ANSWER__(" + std::to_string(id) + ", " +
                  (answer.ok ? "true" : "false") + ", " + value + ");");
    });
  });
}

void Bridge::deliver(const std::string& event, const nlohmann::json& payload) const {
  if (!page_is_own()) return;
  run_in_page("window.__FENWA_EVENT__ && window.__FENWA_EVENT__(" + js(event) + ", " + js(payload) + ");");
}

}  // namespace fenwa
