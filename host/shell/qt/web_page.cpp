/*
 * Connects a Qt WebEngine page to the shared navigation and dialog policies. Navigations and
 * new-window requests are turned into a NavigationRequest and go through follow(), while script
 * dialogs go through answer(). An application-wide event filter notes left clicks in clicks_,
 * which both navigation paths read to tell whether the user caused a request. Separately, the
 * urlChanged handler remembers the last page of the app's origin in last_page_ and returns to it
 * when needed. The filter dereferences dialog_parent_, so that widget must exist for as long as
 * the filter runs.
 */
#include "host/shell/qt/web_page.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWebEngineNewWindowRequest>

#include "host/app_info.h"
#include "host/shell/dialog_policy.h"
#include "host/shell/navigation_policy.h"

namespace fenwa {
namespace {

std::string text_of(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

QMessageBox* message_box(QWidget* parent, QMessageBox::StandardButtons buttons, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, app_info::kName, text, buttons, parent);
  // The box frees itself when closed, so it has to be a heap object and callers must not keep or
  // delete the pointer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box;
}

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, std::string origin, QWidget* dialog_parent,
                 std::function<void(const std::string& url)> open_outside)
    : QWebEnginePage(profile),
      origin_(std::move(origin)),
      open_outside_(std::move(open_outside)),
      dialog_parent_(dialog_parent) {
  // Installed on the application because a mouse release is delivered to a widget inside the
  // window, never to this page object.
  qApp->installEventFilter(this);
  // Qt asks nothing before a script takes the top frame to about:blank: the app's page comes back.
  connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    const std::string shown = text_of(url);
    if (is_page_of(shown, origin_)) {
      last_page_ = url;
    } else if (arrived_unasked(shown, origin_) && last_page_.isValid()) {
      // Queued so that the new load starts after this signal has been handled; with `this` as
      // context, the call is dropped if the page is destroyed first.
      QMetaObject::invokeMethod(this, [this] { setUrl(last_page_); }, Qt::QueuedConnection);
    }
  });
  // Not accepting the request opens no window.
  connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
    // Both conditions must hold: a request the engine flags as user-initiated still counts as
    // unclicked when clicks_ has no recent click. The result is unused, as there is no load to
    // allow here.
    follow({text_of(request.requestedUrl()), NavigationTarget::NewWindow,
            request.isUserInitiated() && clicks_.just_clicked()});
  });
}

bool WebPage::follow(const NavigationRequest& request) { return follow_navigation(request, origin_, open_outside_); }

bool WebPage::eventFilter(QObject* watched, QEvent* event) {
  // The isWidgetType() test must precede the cast, since the application filter also sees objects
  // that are not widgets.
  if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == dialog_parent_->window()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A click with Alt or Meta held is not counted; one with Ctrl or Shift is.
    if (mouse->button() == Qt::LeftButton && !(mouse->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
      clicks_.clicked();
    }
  }
  return QWebEnginePage::eventFilter(watched, event);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  // Reloads and form submissions have other navigation types, so they are passed as unclicked even
  // right after a click.
  return follow({text_of(url), is_main_frame ? NavigationTarget::TopFrame : NavigationTarget::Frame,
                 type == NavigationTypeLinkClicked && clicks_.just_clicked()});
}

// Whether the page's dialog of `kind` was answered yes; shows the box the policy gives it.
bool WebPage::answer(ScriptDialogKind kind, const QString& text) {
  switch (dialog_handling(kind)) {
    case DialogHandling::Message:
      // The box does not block, so the page gets its answer while the box is still open.
      show_message(dialog_parent_, text);
      return true;
    case DialogHandling::OkCancel: {
      QMessageBox box(QMessageBox::Information, app_info::kName, text, QMessageBox::Ok | QMessageBox::Cancel,
                      dialog_parent_);
      // exec() runs a nested event loop until the box closes; dismissing it with Escape counts as
      // Cancel and answers false.
      return box.exec() == QMessageBox::Ok;
    }
    case DialogHandling::Refuse:
      break;
  }
  return false;
}

void WebPage::javaScriptAlert(const QUrl&, const QString& text) { answer(ScriptDialogKind::Alert, text); }

// The engine asks its leave-page question as a confirm with this text of its own.
bool WebPage::javaScriptConfirm(const QUrl&, const QString& text) {
  // Translated with the engine's own context and source text so that the comparison also matches
  // in a translated interface. Being static, it keeps the language in effect at the first confirm.
  static const QString leaving = QCoreApplication::translate(
      "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
  return answer(text == leaving ? ScriptDialogKind::BeforeUnload : ScriptDialogKind::Confirm, text);
}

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
