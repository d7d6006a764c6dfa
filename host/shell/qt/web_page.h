#pragma once
// A web view's page: it goes where the navigation policy
// (host/shell/navigation_policy.h) lets it, and its script dialogs get what
// the dialog policy (host/shell/dialog_policy.h) gives them.
#include <QWebEnginePage>

#include <functional>
#include <string>

#include "host/shell/dialog_policy.h"
#include "host/shell/navigation_policy.h"

namespace fenwa {

class WebPage : public QWebEnginePage {
 public:
  // `open_outside`: the system's default handler, for what the policy sends outside.
  WebPage(QWebEngineProfile* profile, std::string origin, QWidget* dialog_parent,
          std::function<void(const std::string& url)> open_outside);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  void javaScriptAlert(const QUrl& origin, const QString& text) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
  bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& default_value,
                        QString* result) override;
  // Notes the user's primary-button clicks on the page's window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool answer(ScriptDialogKind kind, const QString& text);
  // Whether the web view loads the request's address; hands it outside where the policy says so.
  bool follow(const NavigationRequest& request);

  std::string origin_;
  std::function<void(const std::string& url)> open_outside_;
  QWidget* dialog_parent_;
  UserClicks clicks_;
  QUrl last_page_;  // the app's page the top frame last showed
};

// A box with `text` and OK; returns at once.
void show_message(QWidget* parent, const QString& text);

}  // namespace fenwa
