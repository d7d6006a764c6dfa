#include "host/shell/qt/bridge.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "host/log.h"
#include "host/shell/bridge_message.h"
#include "host/shell/content_policy.h"

namespace fenwa {
namespace {

// The page side of the bridge. $CHANNEL (Qt's channel client), $TOKEN,
// $SETTINGS and $ORIGIN are filled in. The client and the transport are kept
// inside this function, so the page's own scripts reach neither.
constexpr const char* kPageScript = R"JS((() => {
  if (window.top !== window || location.origin !== $ORIGIN) return;
  $CHANNEL
  const token = $TOKEN;
  const listeners = new Map();
  const pending = new Map();
  let next = 0;
  let endpoint = null;
  const waiting = [];
  // The engine may install its transport just after this script has run: calls wait for it.
  const connect = () => {
    if (typeof qt !== "object" || !qt || !qt.webChannelTransport) return void setTimeout(connect, 5);
    new QWebChannel(qt.webChannelTransport, (channel) => {
      endpoint = channel.objects.fenwa;
      for (const [id, message] of waiting.splice(0)) endpoint.call(id, message);
    });
  };
  connect();
  const send = (id, message) => (endpoint ? endpoint.call(id, message) : waiting.push([id, message]));
  const invoke = (name, args) =>
    new Promise((resolve, reject) => {
      const id = ++next;
      pending.set(id, { resolve, reject });
      send(id, JSON.stringify({ token, name: String(name), args: args === undefined ? {} : args }));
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

std::string js(const nlohmann::json& value) { return json_text(value, -1, true); }

std::string channel_client() {
  QFile file(":/qtwebchannel/qwebchannel.js");
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the web channel client script is missing");
  return file.readAll().toStdString();
}

}  // namespace

void install_page_script(QWebEngineProfile* profile, const std::string& origin, const std::string& token,
                         const nlohmann::json& settings) {
  const std::string source =
      filled(filled(filled(filled(kPageScript, "$ORIGIN", js(origin)), "$TOKEN", js(token)), "$SETTINGS", js(settings)),
             "$CHANNEL", channel_client());
  QWebEngineScript script;
  script.setName("fenwa-bridge");
  script.setSourceCode(QString::fromStdString(source));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  profile->scripts()->insert(script);
}

Bridge::Bridge(QWebEnginePage* page, BridgeOptions options)
    : page_(page),
      options_(std::move(options)),
      endpoint_([this](double id, const QString& message) { receive(id, message); }) {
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

void Bridge::receive(double number, const QString& message) {
  // Nothing may leave a slot by exception: Qt would end the process.
  try {
    std::string why = "the page is not of the app's origin";
    std::optional<BridgeCall> call;
    const bool numbered = number >= 1 && number <= 9007199254740991.0 && std::floor(number) == number;
    if (!page_is_own()) {
      // the top frame left the app's origin: ignored
    } else if (!numbered) {
      why = "message without an answer number";
    } else {
      call = read_bridge_message(message.toStdString(), options_.token, why);
    }
    if (!call) {
      log_dropped(why);
      return;  // not a call of the app's page: ignored
    }
    const auto id = static_cast<std::uint64_t>(number);
    std::weak_ptr<bool> alive = alive_;
    options_.dispatch(call->name, call->args, [this, alive, id, post = options_.post_to_main](Answer answer) {
      post([this, alive, id, answer = std::move(answer)] {
        if (alive.expired() || !page_is_own()) return;
        const std::string value = answer.ok ? js(answer.value) : js(answer.error());
        run_in_page("window.__FENWA_ANSWER__ && window.__FENWA_ANSWER__(" + std::to_string(id) + ", " +
                    (answer.ok ? "true" : "false") + ", " + value + ");");
      });
    });
  } catch (const std::exception& error) {
    log_dropped(std::string("message failed: ") + error.what());
  }
}

void Bridge::log_dropped(const std::string& why) {
  if (!logged_reasons_.insert(why).second) return;
  log_line("dropped a page message (" + why + "); further ones like it are not logged");
}

void Bridge::deliver(const std::string& event, const nlohmann::json& payload) const {
  if (!page_is_own()) return;
  run_in_page("window.__FENWA_EVENT__ && window.__FENWA_EVENT__(" + js(event) + ", " + js(payload) + ");");
}

}  // namespace fenwa
