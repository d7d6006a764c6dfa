#include "host/shell/qt/web_page.h"

#include <QMessageBox>
#include <QWebEngineNewWindowRequest>

#include "host/app_info.h"
#include "host/platform/url_opener.h"

namespace fenwa {
namespace {

QString origin_of(const QUrl& url) { return url.scheme() + "://" + url.authority(); }

void open_outside(const QUrl& url) {
  const std::string text = url.toString(QUrl::FullyEncoded).toStdString();
  if (is_openable_url(text)) open_with_default_handler(text);
}

// Schemes a subframe may load.
bool loadable_scheme(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == "app" || scheme == "http" || scheme == "https" || scheme == "about" || scheme == "blob" ||
         scheme == "data";
}

QMessageBox* message_box(QWidget* parent, QMessageBox::StandardButtons buttons, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, app_info::kName, text, buttons, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box;
}

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, QString origin, QWidget* dialog_parent)
    : QWebEnginePage(profile), origin_(std::move(origin)), dialog_parent_(dialog_parent) {
  // A new window is never opened here: a user's click goes to the system's handler.
  connect(this, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
    if (request.isUserInitiated()) open_outside(request.requestedUrl());
  });
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  if (!is_main_frame) return loadable_scheme(url);
  if (origin_of(url) == origin_) return true;
  if (type == NavigationTypeLinkClicked) open_outside(url);
  return false;  // the top frame stays on the app's origin
}

void WebPage::javaScriptAlert(const QUrl&, const QString& text) { show_message(dialog_parent_, text); }

bool WebPage::javaScriptConfirm(const QUrl&, const QString& text) {
  QMessageBox box(QMessageBox::Information, app_info::kName, text, QMessageBox::Ok | QMessageBox::Cancel,
                  dialog_parent_);
  return box.exec() == QMessageBox::Ok;
}

void show_message(QWidget* parent, const QString& text) {
  QMessageBox* box = message_box(parent, QMessageBox::Ok, text);
  box->setModal(false);
  box->show();
}

}  // namespace fenwa
