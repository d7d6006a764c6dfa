#pragma once
// A web view's page: it goes where the navigation policy
// (host/shell/navigation_policy.h) lets it, and its alert and confirm show
// native boxes.
#include <QWebEnginePage>

#include <string>

namespace fenwa {

class WebPage : public QWebEnginePage {
 public:
  WebPage(QWebEngineProfile* profile, std::string origin, QWidget* dialog_parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  void javaScriptAlert(const QUrl& origin, const QString& text) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& text) override;

 private:
  std::string origin_;
  QWidget* dialog_parent_;
};

// A box with `text` and OK; returns at once.
void show_message(QWidget* parent, const QString& text);

}  // namespace fenwa
