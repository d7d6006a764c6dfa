/*
 * Carries calls from the page to the host and answers and events back. The injected script numbers
 * each call and sends it over the web channel to the endpoint, whose slot leads to receive(). A
 * call that passes the origin, number and token checks is dispatched; its answer is posted to the
 * main thread and run in the page as a script, under the call's number. The script's token and the
 * one in BridgeOptions must be equal, or calls are dropped.
 */
#include "host/shell/qt/bridge.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "host/shell/bridge_message.h"
#include "host/shell/bridge_script.h"
#include "host/shell/content_policy.h"

namespace fenwa {
namespace {

// The transport: Qt's web channel, whose client ($CHANNEL) is kept inside the
// bridge script. Each call carries a number; the host answers through
// __FENWA_ANSWER__ with it. The engine may install its transport just after
// the script has run: calls wait for it.
constexpr const char* kTransport = R"JS($CHANNEL
  const pending = new Map();
  let next = 0;
  let endpoint = null;
  const waiting = [];
  const connect = () => {
    if (typeof qt !== "object" || !qt || !qt.webChannelTransport) return void setTimeout(connect, 5);
    new QWebChannel(qt.webChannelTransport, (channel) => {
      endpoint = channel.objects.fenwa;
      for (const [id, text] of waiting.splice(0)) endpoint.call(id, text);
    });
  };
  connect();
  const send = (id, text) => (endpoint ? endpoint.call(id, text) : waiting.push([id, text]));
  const invoke = (name, args) => {
    const text = message(name, args);
    return new Promise((resolve, reject) => {
      const id = ++next;
      pending.set(id, { resolve, reject });
      send(id, text);
    });
  };
  Object.defineProperty(window, "__FENWA_ANSWER__", {
    value: (id, ok, value) => {
      const entry = pending.get(id);
      if (!entry) return;
      pending.delete(id);
      if (ok) entry.resolve(value); else entry.reject(String(value));
    },
  });)JS";

// Reads the client from the Qt resources linked into the program, so a failure here means the
// build lacks them, not that a file on disk is missing.
std::string channel_client() {
  QFile file(":/qtwebchannel/qwebchannel.js");
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the web channel client script is missing");
  return file.readAll().toStdString();
}

}  // namespace

// Scripts of a profile are copied into its pages as they load, so this must run before the first
// page navigates.
void install_page_script(QWebEngineProfile* profile, const std::string& origin, const std::string& token,
                         const nlohmann::json& settings) {
  std::string transport = kTransport;
  // The 8 is the length of "$CHANNEL"; the two must change together.
  transport.replace(transport.find("$CHANNEL"), 8, channel_client());
  const std::string source = page_bridge_script({origin, token, settings, transport});
  QWebEngineScript script;
  script.setName("fenwa-bridge");
  script.setSourceCode(QString::fromStdString(source));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The main world is the page's own, so its code can see window.__FENWA__; Bridge sets its
  // channel in the same world, where the transport looks for `qt`.
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  profile->scripts()->insert(script);
}

Bridge::Bridge(QWebEnginePage* page, BridgeOptions options)
    : page_(page),
      options_(std::move(options)),
      endpoint_([this](double id, const QString& message) { receive(id, message); }) {
  // Registered before the page gets the channel, so that a connecting client finds `fenwa` among
  // the channel's objects.
  channel_.registerObject("fenwa", &endpoint_);
  page_->setWebChannel(&channel_, QWebEngineScript::MainWorld);
}

Bridge::~Bridge() {
  *alive_ = false;
  // Detaches the page, which outlives the bridge, from a channel that is about to be destroyed as
  // a member.
  page_->setWebChannel(nullptr);
}

bool Bridge::page_is_own() const {
  const QUrl url = page_->url();
  return url.scheme() + "://" + url.authority() == QString::fromStdString(options_.origin);
}

void Bridge::run_in_page(const std::string& script) const {
  page_->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld);
}

// Checks run from the outside in: the page's origin, the answer number, then the token and form of
// the message. `call` stays empty unless all of them pass, and `why` then goes to the log of
// dropped messages.
void Bridge::receive(double number, const QString& message) {
  // Nothing may leave a slot by exception: Qt would end the process.
  try {
    std::string why = "the page is not of the app's origin";
    std::optional<BridgeCall> call;
    // The number arrives as a JavaScript double. Up to 2^53 - 1 whole numbers are exact, so the
    // cast below loses nothing; 0, 2.5 and NaN fail the test.
    const bool numbered = number >= 1 && number <= 9007199254740991.0 && std::floor(number) == number;
    if (!page_is_own()) {
      // the top frame left the app's origin: ignored
    } else if (!numbered) {
      why = "message without an answer number";
    } else {
      call = read_bridge_message(message.toStdString(), options_.token, why);
    }
    if (!call) {
      dropped_.add(why);
      return;  // not a call of the app's page: ignored
    }
    const auto id = static_cast<std::uint64_t>(number);
    std::weak_ptr<bool> alive = alive_;
    // The answer may come late and from another thread. The lambda holds its own copy of `post`,
    // so it can run without touching the bridge, and `this` is used only in the posted task, once
    // `alive` has been checked.
    options_.dispatch(call->name, call->args, [this, alive, id, post = options_.post_to_main](Answer answer) {
      post([this, alive, id, answer = std::move(answer)] {
        // Checked again because the window may have closed, or the page moved to another origin,
        // while the command ran.
        if (alive.expired() || !page_is_own()) return;
        const std::string value = answer.ok ? script_literal(answer.value) : script_literal(Json(answer.error()));
        // For call 7 that succeeded this runs __FENWA_ANSWER__(7, true, value); the test before it
        // keeps a document without the bridge script from raising an error.
        run_in_page("window.__FENWA_ANSWER__ && window.__FENWA_ANSWER__(" + std::to_string(id) + ", " +
                    (answer.ok ? "true" : "false") + ", " + value + ");");
      });
    });
  } catch (const std::exception& error) {
    dropped_.add(std::string("message failed: ") + error.what());
  }
}

void Bridge::deliver(const std::string& event, const nlohmann::json& payload) const {
  // An event for a page of another origin is dropped, not kept for later.
  if (!page_is_own()) return;
  run_in_page(page_event_script(event, payload));
}

}  // namespace fenwa
