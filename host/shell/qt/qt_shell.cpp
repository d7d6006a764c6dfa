#include "host/shell/qt/qt_shell.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "host/command_table.h"
#include "host/log.h"
#include "host/shell/content_policy.h"
#include "host/shell/page_settings.h"
#include "host/shell/qt/engine_flags.h"
#include "host/shell/qt/web_page.h"
#include "host/shell/render_device.h"
#include "host/shell/widevine.h"
#include "host/shell/ui_files/embedded_ui.h"

namespace fenwa {
namespace {

// The work area (the screen less the desktop's panels) of the screen `widget`
// is on, in logical pixels; unbounded where there is no screen.
QSize work_area(const QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A top-level window holding one web view; tells its handlers of its events.
// Its page is visible only while the window can be seen: the view hides the
// page with the widget and while the window is minimised, but a window the
// desktop unmaps (on another workspace, say) keeps a shown widget, so the page
// would go on drawing and timing for nobody. The window's exposure tells, and
// on X11 the server's word that other windows cover it whole (Qt's exposure
// does not follow that).
class ShellWindow : public QWidget, public QAbstractNativeEventFilter {
 public:
  ShellWindow() { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~ShellWindow() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;

  std::vector<std::function<void(WindowEvent)>> handlers;
  QWebEnginePage* page = nullptr;

  void notify(WindowEvent event) {
    for (auto& handler : handlers) handler(event);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (QWindow* window = windowHandle(); window && window != watched_) {
      window->installEventFilter(this);
      watched_ = window;
      watch_covering();
    }
    follow_exposure();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == watched_ && event->type() == QEvent::Expose) follow_exposure();
    return QWidget::eventFilter(watched, event);
  }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t" || !watched_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
    if (visibility->window != watched_->winId()) return false;
    covered_ = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    follow_exposure();
    return false;
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    notify(WindowEvent::Resized);
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    notify(WindowEvent::Moved);
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
      follow_exposure();
      notify(WindowEvent::Resized);
    }
  }
  void closeEvent(QCloseEvent* event) override {
    notify(WindowEvent::CloseRequested);
    event->accept();
  }

 private:
  QWindow* watched_ = nullptr;
  bool covered_ = false;

  // Qt does not ask the X server for the window's visibility: asked here, beside what Qt asks for.
  void watch_covering() const {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;  // not on X11
    xcb_connection_t* connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(watched_->winId());
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    if (!attributes) return;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
  }

  void follow_exposure() {
    const bool seen = isVisible() && !isMinimized() && watched_ && watched_->isExposed() && !covered_;
    if (page && page->isVisible() != seen) page->setVisible(seen);
  }
};

// argc and argv of the QApplication must outlive it.
int application_argc = 1;
char application_name[] = "fenwa";
char* application_argv[] = {application_name, nullptr};

}  // namespace

struct QtShell::Window {
  std::unique_ptr<ShellWindow> widget;
  WebPage* page = nullptr;
  QWebEngineView* view = nullptr;
  std::unique_ptr<Bridge> bridge;
  std::unique_ptr<QWebEngineView> devtools;
};

QtShell::QtShell(ShellOptions options, CallRouter router, PlaybackOffer playback)
    : options_(std::move(options)), router_(std::move(router)), playback_(std::move(playback)) {
  const std::string nonce = new_script_nonce();
  scheme_ = std::make_unique<AppSchemeHandler>(
      embedded_ui(), content_security_policy(kAppOrigin, nonce, options_.settings), nonce);
  profile_ = new QWebEngineProfile("fenwa", qApp);
  const QString data = QString::fromStdString((options_.data_dir / "webengine").string());
  profile_->setPersistentStoragePath(data);
  profile_->setCachePath(data + "/cache");
  profile_->installUrlSchemeHandler(kAppScheme, scheme_.get());
  QWebEngineSettings* settings = profile_->settings();
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  install_page_script(profile_, kAppOrigin, bridge_token_,
                      page_settings(options_.settings, playback_, composite_with_gpu(options_.settings.gpu_compositing)));
}

QtShell::~QtShell() { windows_.clear(); }

void QtShell::create_window(const WindowConfig& config) {
  auto entry = std::make_unique<Window>();
  entry->widget = std::make_unique<ShellWindow>();
  ShellWindow& widget = *entry->widget;
  widget.setWindowTitle(QString::fromStdString(config.title));
  if (!config.decorations) widget.setWindowFlag(Qt::FramelessWindowHint);
  const QSize area = work_area(widget);
  const WindowSize screen{area.width(), area.height()};
  const WindowSize size = opening_size(config, screen);
  widget.resize(size.width, size.height);
  if (const auto minimum = minimum_within(config, screen)) widget.setMinimumSize(minimum->width, minimum->height);

  entry->page = new WebPage(profile_, kAppOrigin, &widget);
  entry->view = new QWebEngineView(&widget);
  entry->view->setPage(entry->page);
  entry->page->setParent(entry->view);
  widget.page = entry->page;
  auto* layout = new QVBoxLayout(&widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(entry->view);

  entry->bridge = std::make_unique<Bridge>(
      entry->page, BridgeOptions{kAppOrigin, bridge_token_,
                                 [this, label = config.label](const std::string& name, const JsonNode& args, Reply reply) {
                                   router_(label, name, args, std::move(reply));
                                 },
                                 [this](std::function<void()> task) { post_to_main(std::move(task)); }});

  entry->view->setUrl(QUrl(QString::fromStdString(std::string(kAppOrigin) + config.entry_page)));
  if (config.visible) widget.show();
  windows_[config.label] = std::move(entry);
}

void QtShell::run() {
  QApplication::exec();
  std::exit(0);
}

QtShell::Window* QtShell::find(const std::string& label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

void QtShell::emit(const std::string& event, const nlohmann::json& payload) {
  post_to_main([this, event, payload] {
    for (auto& [label, window] : windows_) window->bridge->deliver(event, payload);
  });
}

void QtShell::post_to_main(std::function<void()> task) {
  QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
}

bool QtShell::has_window(const std::string& label) const { return find(label) != nullptr; }

void QtShell::toggle_devtools(const std::string& caller) {
  Window* window = find(caller);
  if (!window) throw CommandError("current webview is not a WebviewWindow");
  if (window->devtools && window->devtools->isVisible()) {
    window->devtools->close();
    return;
  }
  if (!window->devtools) {
    window->devtools = std::make_unique<QWebEngineView>();
    window->devtools->resize(1000, 700);
    window->page->setDevToolsPage(window->devtools->page());
  }
  window->devtools->show();
}

std::optional<bool> QtShell::is_minimized(const std::string& label) const {
  Window* window = find(label);
  if (!window) return std::nullopt;
  return window->widget->isMinimized();
}

std::optional<bool> QtShell::is_maximized(const std::string& label) const {
  Window* window = find(label);
  if (!window) return std::nullopt;
  return window->widget->isMaximized();
}

std::optional<WindowSize> QtShell::inner_size(const std::string& label) const {
  Window* window = find(label);
  if (!window) return std::nullopt;
  const qreal scale = window->widget->devicePixelRatioF();
  const QSize size = window->widget->size();
  return WindowSize{qRound(size.width() * scale), qRound(size.height() * scale)};
}

std::optional<WindowPosition> QtShell::outer_position(const std::string& label) const {
  Window* window = find(label);
  if (!window) return std::nullopt;
  const qreal scale = window->widget->devicePixelRatioF();
  const QPoint at = window->widget->pos();
  return WindowPosition{qRound(at.x() * scale), qRound(at.y() * scale)};
}

bool QtShell::set_size(const std::string& label, WindowSize size) {
  Window* window = find(label);
  if (!window) return false;
  const qreal scale = window->widget->devicePixelRatioF();
  const QSize area = work_area(*window->widget);
  const WindowSize fitted = within({qRound(size.width / scale), qRound(size.height / scale)}, {area.width(), area.height()});
  window->widget->resize(fitted.width, fitted.height);
  return true;
}

bool QtShell::set_position(const std::string& label, WindowPosition position) {
  Window* window = find(label);
  if (!window) return false;
  const qreal scale = window->widget->devicePixelRatioF();
  window->widget->move(qRound(position.x / scale), qRound(position.y / scale));
  return true;
}

bool QtShell::show(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  window->widget->showNormal();
  window->widget->raise();
  window->widget->activateWindow();
  return true;
}

bool QtShell::minimize(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  window->widget->showMinimized();
  return true;
}

bool QtShell::toggle_maximize(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  if (window->widget->isMaximized()) {
    window->widget->showNormal();
  } else {
    window->widget->showMaximized();
  }
  return true;
}

bool QtShell::close(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  window->widget->close();
  return true;
}

bool QtShell::start_drag(const std::string& label) {
  Window* window = find(label);
  if (!window || !window->widget->windowHandle()) return false;
  window->widget->windowHandle()->startSystemMove();
  return true;
}

void QtShell::on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) {
  if (Window* window = find(label)) window->widget->handlers.push_back(std::move(handler));
}

void QtShell::message(const std::string& text) {
  Window* main = find("main");
  show_message(main ? main->widget.get() : nullptr, QString::fromStdString(text));
}

std::unique_ptr<PlatformShell> make_platform_shell(ShellOptions options, CallRouter router) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) throw std::runtime_error("cannot open the display");
  PlaybackOffer playback{"chromium", find_widevine_cdm(widevine_search_from_environment()), false};
  EngineOptions engine{geteuid() == 0, composite_with_gpu(options.settings.gpu_compositing), std::nullopt, std::nullopt};
  if (playback.cdm && passes_as_engine_flag(playback.cdm->library)) {
    engine.widevine = playback.cdm->library;
    playback.cdm_given = true;
  } else if (playback.cdm) {
    log_line("Widevine: " + playback.cdm->library.string() + " is not used: the engine cannot take a path with white space");
  }
  if (options.automation) {
    const char* port = std::getenv("FENWA_AUTOMATION_PORT");
    engine.automation_port = port ? std::atoi(port) : 9222;
  }
  set_engine_environment(engine);
  declare_app_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  new QApplication(application_argc, application_argv);
  return std::make_unique<QtShell>(std::move(options), std::move(router), std::move(playback));
}

}  // namespace fenwa
