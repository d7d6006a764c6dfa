#include "host/shell/qt/web_page.h"

#include <QMessageBox>
#include <QWebEngineNewWindowRequest>

#include "host/app_info.h"
#include "host/platform/url_opener.h"
#include "host/shell/dialog_policy.h"
#include "host/shell/navigation_policy.h"

namespace fenwa {
namespace {

// Whether the web view loads `url`; hands it to the system's handler where the policy says so.
bool follow(const NavigationRequest& request, const std::string& origin) {
  const NavigationDecision decision = decide_navigation(request, origin);
  if (decision.open_outside) open_with_default_handler(request.url);
  return decision.load;
}

std::string text_of(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

QMessageBox* message_box(QWidget* parent, QMessageBox::StandardButtons buttons, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, app_info::kName, text, buttons, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box;
}

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, std::string origin, QWidget* dialog_parent)
    : QWebEnginePage(profile), origin_(std::move(origin)), dialog_parent_(dialog_parent) {
  // Not accepting the request opens no window.
  connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
    follow({text_of(request.requestedUrl()), NavigationTarget::NewWindow, request.isUserInitiated()}, origin_);
  });
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  return follow({text_of(url), is_main_frame ? NavigationTarget::TopFrame : NavigationTarget::Frame,
                 type == NavigationTypeLinkClicked},
                origin_);
}

// Whether the page's dialog of `kind` was answered yes; shows the box the policy gives it.
bool WebPage::answer(ScriptDialogKind kind, const QString& text) {
  switch (dialog_handling(kind)) {
    case DialogHandling::Message:
      show_message(dialog_parent_, text);
      return true;
    case DialogHandling::OkCancel: {
      QMessageBox box(QMessageBox::Information, app_info::kName, text, QMessageBox::Ok | QMessageBox::Cancel,
                      dialog_parent_);
      return box.exec() == QMessageBox::Ok;
    }
    case DialogHandling::Refuse:
      break;
  }
  return false;
}

void WebPage::javaScriptAlert(const QUrl&, const QString& text) { answer(ScriptDialogKind::Alert, text); }

bool WebPage::javaScriptConfirm(const QUrl&, const QString& text) { return answer(ScriptDialogKind::Confirm, text); }

// Not answered, `result` unset: the prompt gives the page null.
bool WebPage::javaScriptPrompt(const QUrl&, const QString& text, const QString&, QString*) {
  return answer(ScriptDialogKind::Prompt, text);
}

void show_message(QWidget* parent, const QString& text) {
  QMessageBox* box = message_box(parent, QMessageBox::Ok, text);
  box->setModal(false);
  box->show();
}

}  // namespace fenwa
