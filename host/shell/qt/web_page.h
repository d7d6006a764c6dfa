#pragma once
// The main web view's page: its top frame never leaves the app's origin,
// links meant for another place or a new window go to the system's default
// handler, and the page's alert and confirm show native boxes.
#include <QWebEnginePage>

namespace fenwa {

class WebPage : public QWebEnginePage {
 public:
  WebPage(QWebEngineProfile* profile, QString origin, QWidget* dialog_parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  void javaScriptAlert(const QUrl& origin, const QString& text) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& text) override;

 private:
  QString origin_;
  QWidget* dialog_parent_;
};

// A box with `text` and OK; returns at once.
void show_message(QWidget* parent, const QString& text);

}  // namespace fenwa
