#pragma once
// The command bridge on Qt WebEngine: the page's window.__FENWA__, injected at
// document creation into the main world of the top frame of the app's own
// origin; calls reach the host over a QWebChannel endpoint and are accepted
// only with the per-start token while the page is of the app's origin;
// answers and events go back into the top frame by script.
//
// The page script belongs to the profile, not to the page: a view's first
// navigation moves it to a new renderer process, which a page's own scripts
// do not always reach, so the first document could start without the bridge.
#include <QObject>
#include <QWebChannel>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "host/command_answer.h"
#include "host/json_document.h"
#include "host/shell/bridge_script.h"

class QWebEnginePage;
class QWebEngineProfile;

namespace fenwa {

using BridgeDispatch = std::function<void(const std::string& name, const JsonNode& args, Reply reply)>;
using PostToMain = std::function<void(std::function<void()>)>;

// Installs window.__FENWA__ for every top-level page of `origin` in `profile`:
// its calls carry `token`; `settings` becomes window.__FENWA__.settings.
void install_page_script(QWebEngineProfile* profile, const std::string& origin, const std::string& token,
                         const nlohmann::json& settings);

struct BridgeOptions {
  std::string origin;  // only calls from pages of this origin are read
  std::string token;   // the page script's token (install_page_script): calls without it are ignored
  BridgeDispatch dispatch;
  PostToMain post_to_main;  // where answers from other threads go
};

// The object the page calls through the channel.
class BridgeEndpoint : public QObject {
  Q_OBJECT
 public:
  explicit BridgeEndpoint(std::function<void(double, const QString&)> receive) : receive_(std::move(receive)) {}
 public Q_SLOTS:
  // `id` numbers the answer; `message` is the call as bridge_message.h reads it.
  void call(double id, const QString& message) { receive_(id, message); }

 private:
  std::function<void(double, const QString&)> receive_;
};

class Bridge {
 public:
  // Installs the channel on `page`, which must outlive it.
  Bridge(QWebEnginePage* page, BridgeOptions options);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;
  ~Bridge();

  // Delivers an event to the page when it is of the app's origin.
  void deliver(const std::string& event, const nlohmann::json& payload) const;

 private:
  void receive(double id, const QString& message);
  bool page_is_own() const;
  void run_in_page(const std::string& script) const;

  QWebEnginePage* page_;
  BridgeOptions options_;
  DroppedMessageLog dropped_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  BridgeEndpoint endpoint_;
  QWebChannel channel_;
};

}  // namespace fenwa
