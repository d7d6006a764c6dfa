/*
 * Implements the window backend on Qt widgets and Qt WebEngine. make_platform_shell prepares the
 * engine's environment and the scheme, then creates the application and the shell; that order
 * matters because Qt reads both at start. The shell sets up one profile with storage, scheme
 * handler and page script, and its windows share it. Each window joins a widget, a view, a page
 * and a bridge; widget events go to the base class through callbacks, and page calls go through
 * the bridge to the router. Apart from post_impl, which hands tasks to the main thread, the window
 * methods work directly on widgets and belong on that thread.
 */
#include "host/shell/qt/qt_shell.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QHideEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "host/log.h"
#include "host/platform/widevine.h"
#include "host/shell/compositing.h"
#include "host/shell/content_policy.h"
#include "host/shell/page_settings.h"
#include "host/shell/qt/bridge.h"
#include "host/shell/qt/engine_flags.h"
#include "host/shell/qt/web_page.h"

namespace fenwa {
namespace {

// A top-level window holding one web view; tells the shell of its events.
// Its page is visible only while the window can be seen: the view hides the
// page with the widget and while the window is minimised, but a window the
// desktop unmaps (on another workspace, say) keeps a shown widget, so the page
// would go on drawing and timing for nobody. The window's exposure tells, and
// on X11 the server's word that other windows cover it whole (Qt's exposure
// does not follow that).
class ShellWindow : public QWidget, public QAbstractNativeEventFilter {
 public:
  // Native filters are application-wide, so this one also sees events of other windows and has to
  // sort them out itself.
  ShellWindow() { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~ShellWindow() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;
  // Set by create_window_impl before the first show and owned by the view; follow_exposure does
  // nothing while it is null.
  QWebEnginePage* page = nullptr;
  std::function<void()> on_geometry, on_state, on_closed;
  std::function<bool()> on_close;  // whether the close goes on

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // The native window handle may not exist before the first show, so the watching starts here.
    // Comparing with `watched_` keeps a later show from installing the filter again, while a new
    // handle is picked up.
    if (QWindow* window = windowHandle(); window && window != watched_) {
      window->installEventFilter(this);
      watched_ = window;
      watch_covering();
    }
    follow_exposure();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == watched_ && event->type() == QEvent::Expose) follow_exposure();
    // The event is only observed; it goes on to its usual handling.
    return QWidget::eventFilter(watched, event);
  }
  // Follows X11 visibility events for this window. It returns false in every case, so Qt still
  // handles the event.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t" || !watched_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of the response type marks an event sent by another client; masking it off
    // leaves the event's type.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
    // The filter gets the events of every window in the application, including the other shell
    // windows and the developer tools.
    if (visibility->window != watched_->winId()) return false;
    // Partly covered counts as seen; only a window hidden whole stops the page.
    covered_ = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    follow_exposure();
    return false;
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (on_geometry) on_geometry();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (on_geometry) on_geometry();
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
      follow_exposure();
      if (on_state) on_state();
    }
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    follow_exposure();
  }
  void closeEvent(QCloseEvent* event) override {
    // Without an on_close callback the close goes on. When the callback returns false the event is
    // ignored and the widget stays alive, along with its page.
    if (on_close && !on_close()) {
      event->ignore();  // hidden instead, into the tray
      return;
    }
    event->accept();
    if (on_closed) on_closed();  // a closed window is gone, as on the other toolkits
  }

 private:
  QWindow* watched_ = nullptr;
  // Changes only through X11 visibility events. On other platforms it stays false, and exposure
  // alone decides.
  bool covered_ = false;

  // Qt does not ask the X server for the window's visibility: asked here, beside what Qt asks for.
  void watch_covering() const {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;  // not on X11
    xcb_connection_t* connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(watched_->winId());
    // The reply is allocated by xcb with malloc, hence the deleter std::free.
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    // No reply means the server refused the request; the window then goes on without cover
    // tracking.
    if (!attributes) return;
    // Setting the mask replaces all of this client's events on the window, and Qt shares the
    // connection. Starting from the present mask keeps Qt's input and exposure events coming.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
  }

  // The one place that decides whether the page is visible; handlers call it after any change to
  // one of its conditions. For example, an exposed window with `covered_` true gives false, and
  // the page is hidden until a visibility event clears it.
  void follow_exposure() {
    const bool seen = isVisible() && !isMinimized() && watched_ && watched_->isExposed() && !covered_;
    // Acts only on a difference, so repeated events do not reach the engine.
    if (page && page->isVisible() != seen) page->setVisible(seen);
  }
};

// argc and argv of the QApplication must outlive it.
int application_argc = 1;
char application_name[] = "fenwa";
char* application_argv[] = {application_name, nullptr};

}  // namespace

// Members are destroyed from last to first: the developer tools and the bridge go before `widget`,
// whose children include the view and the page. The bridge needs that order, since its destructor
// still uses the page. `page` and `view` are plain pointers because Qt's parent tree owns them.
struct QtShell::QtWindowEntry : WindowBase::Window {
  std::unique_ptr<ShellWindow> widget;
  WebPage* page = nullptr;
  QWebEngineView* view = nullptr;
  std::unique_ptr<Bridge> bridge;
  std::unique_ptr<QWebEngineView> devtools;
};

// Prepares what all windows share, before any of them exists. The bridge token and the policy
// nonce are separate random values: the token goes into both the page script and each Bridge, the
// nonce into the policy and the scheme's content.
QtShell::QtShell(ShellOptions options, CallRouter router, PlaybackOffer playback)
    : WindowBase(std::move(router)),
      options_(std::move(options)),
      playback_(std::move(playback)),
      bridge_token_(new_script_nonce()) {
  const std::string nonce = new_script_nonce();
  // Filled before the handler is made and kept as a member, because the handler holds only a
  // reference to it.
  scheme_content_ = {options_.ui_files, content_security_policy(kAppOrigin, nonce, options_.settings), nonce, false};
  scheme_ = std::make_unique<AppSchemeHandler>(scheme_content_);
  // A profile with a name keeps its data on disk; one without would be off the record and forget
  // cookies and storage at exit.
  profile_ = new QWebEngineProfile("fenwa", qApp);
  const QString data = QString::fromStdString((options_.data_dir / "webengine").string());
  profile_->setPersistentStoragePath(data);
  profile_->setCachePath(data + "/cache");
  profile_->installUrlSchemeHandler(kAppScheme, scheme_.get());
  QWebEngineSettings* settings = profile_->settings();
  // Lets the page start playback without a click first.
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  install_page_script(profile_, kAppOrigin, bridge_token_,
                      page_settings(options_.settings, playback_, composite_with_gpu(options_.settings.gpu_compositing)));
}

// Ends the windows, with their pages and bridges, before members they depend on, such as the
// scheme handler, are destroyed.
QtShell::~QtShell() { windows().clear(); }

std::unique_ptr<WindowBase::Window> QtShell::create_window_impl(const WindowConfig& config, WindowSize size,
                                                                std::optional<WindowSize> minimum) {
  auto entry = std::make_unique<QtWindowEntry>();
  // The callbacks below keep this plain pointer. It stays valid when the unique_ptr is returned,
  // because the entry itself does not move.
  QtWindowEntry* self = entry.get();
  entry->widget = std::make_unique<ShellWindow>();
  ShellWindow& widget = *entry->widget;
  widget.setWindowTitle(QString::fromStdString(config.title));
  if (!config.decorations) widget.setWindowFlag(Qt::FramelessWindowHint);
  if (config.always_on_top) widget.setWindowFlag(Qt::WindowStaysOnTopHint);
  // Sized before the callbacks are set, so this first resize is not reported as a change of
  // geometry.
  widget.resize(size.width, size.height);
  if (minimum) widget.setMinimumSize(minimum->width, minimum->height);
  widget.on_geometry = [this, self] { geometry_changed(*self); };
  widget.on_state = [this, self] { state_changed(*self); };
  widget.on_close = [this, self] { return close_requested(*self); };
  widget.on_closed = [this, self] { destroyed(*self); };

  entry->page = new WebPage(profile_, kAppOrigin, &widget, options_.open_outside);
  entry->view = new QWebEngineView(&widget);
  entry->view->setPage(entry->page);
  // setPage does not take ownership. With the view as parent, the page is deleted together with
  // it.
  entry->page->setParent(entry->view);
  widget.page = entry->page;
  auto* layout = new QVBoxLayout(&widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(entry->view);

  // Made before setUrl, so the channel is in place when the first document looks for its
  // transport.
  entry->bridge = std::make_unique<Bridge>(
      entry->page, BridgeOptions{kAppOrigin, bridge_token_,
                                 [this, label = config.label](const std::string& name, const JsonNode& args, Reply reply) {
                                   route(label, name, args, std::move(reply));
                                 },
                                 [this](std::function<void()> task) { post_to_main(std::move(task)); }});

  entry->view->setUrl(QUrl(QString::fromStdString(std::string(kAppOrigin) + config.entry_page)));
  if (config.visible) widget.show();
  return entry;
}

void QtShell::run() {
  QApplication::exec();
  // Leaves the process here, so run() never returns and objects on the caller's stack are not
  // destroyed; static objects and atexit handlers still run.
  std::exit(0);
}

void QtShell::deliver_impl(Window& window, const std::string& event, const nlohmann::json& payload) {
  as<QtWindowEntry>(window).bridge->deliver(event, payload);
}

void QtShell::post_impl(std::function<void()> task) {
  // Queued even when called from the main thread: the task runs in a later turn of the event loop,
  // never inside the caller.
  QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
}

WindowSize QtShell::work_area_impl(const Window* window) const {
  // Falls back from the window's screen to the primary one. With no screen at all the answer is
  // Qt's largest widget size, which in effect sets no limit.
  const QScreen* screen = window ? as<QtWindowEntry>(*window).widget->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  const QSize area = screen->availableGeometry().size();
  return {area.width(), area.height()};
}

std::vector<WorkArea> QtShell::work_areas_impl() const {
  const QScreen* primary = QGuiApplication::primaryScreen();
  std::vector<WorkArea> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    const WorkArea entry{{area.x(), area.y()}, {area.width(), area.height()}};
    // The primary screen comes first and the others keep their order: for screens A, B, C with B
    // primary, the result is B, A, C.
    areas.insert(screen == primary ? areas.begin() : areas.end(), entry);
  }
  return areas;
}

double QtShell::scale_impl(const Window& window) const { return as<QtWindowEntry>(window).widget->devicePixelRatioF(); }

WindowSize QtShell::size_impl(const Window& window) const {
  const QSize size = as<QtWindowEntry>(window).widget->size();
  return {size.width(), size.height()};
}

WindowPosition QtShell::position_impl(const Window& window) const {
  // pos() and move() both count the window frame, so a position read here can be given back to
  // set_position_impl unchanged. size() and resize() both leave the frame out.
  const QPoint at = as<QtWindowEntry>(window).widget->pos();
  return {at.x(), at.y()};
}

void QtShell::set_size_impl(Window& window, WindowSize size) {
  as<QtWindowEntry>(window).widget->resize(size.width, size.height);
}

void QtShell::set_position_impl(Window& window, WindowPosition position) {
  as<QtWindowEntry>(window).widget->move(position.x, position.y);
}

std::optional<bool> QtShell::is_minimized_impl(const Window& window) const {
  return as<QtWindowEntry>(window).widget->isMinimized();
}

bool QtShell::is_maximized_impl(const Window& window) const { return as<QtWindowEntry>(window).widget->isMaximized(); }

void QtShell::toggle_devtools_impl(Window& window) {
  auto& entry = as<QtWindowEntry>(window);
  // Closing only hides the view, so the next toggle shows the same one again, still attached to
  // the page.
  if (entry.devtools && entry.devtools->isVisible()) {
    entry.devtools->close();
    return;
  }
  if (!entry.devtools) {
    entry.devtools = std::make_unique<QWebEngineView>();
    entry.devtools->resize(1000, 700);
    entry.page->setDevToolsPage(entry.devtools->page());
  }
  entry.devtools->show();
}

void QtShell::show_impl(Window& window) {
  ShellWindow& widget = *as<QtWindowEntry>(window).widget;
  widget.showNormal();
  widget.raise();
  widget.activateWindow();
}

void QtShell::hide_impl(Window& window) { as<QtWindowEntry>(window).widget->hide(); }

void QtShell::minimize_impl(Window& window) { as<QtWindowEntry>(window).widget->showMinimized(); }

void QtShell::toggle_maximize_impl(Window& window) {
  ShellWindow& widget = *as<QtWindowEntry>(window).widget;
  if (widget.isMaximized()) {
    widget.showNormal();
  } else {
    widget.showMaximized();
  }
}

// Goes through closeEvent, so on_close can still turn it into a hide.
void QtShell::close_impl(Window& window) { as<QtWindowEntry>(window).widget->close(); }

bool QtShell::start_drag_impl(Window& window) {
  QWindow* handle = as<QtWindowEntry>(window).widget->windowHandle();
  // False when the window has no native handle yet or the platform cannot start a move itself.
  return handle && handle->startSystemMove();
}

void QtShell::message_impl(Window* parent, const std::string& text) {
  show_message(parent ? as<QtWindowEntry>(*parent).widget.get() : nullptr, QString::fromStdString(text));
}

// Runs once at start-up: the engine's variables, the scheme and the attribute below must all be
// set before the QApplication is constructed.
std::unique_ptr<PlatformShell> make_platform_shell(ShellOptions options, CallRouter router) {
  // Checked first because QApplication would end the process without a display instead of
  // throwing. Either variable is enough; no connection is tried here.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) throw std::runtime_error("cannot open the display");
  PlaybackOffer playback{"chromium", find_widevine_cdm(widevine_search_from_environment()), false};
  // Uses the same GPU decision that the shell's constructor reports to the page, so the page's
  // drawing matches the engine's switches.
  EngineOptions engine{geteuid() == 0, composite_with_gpu(options.settings.gpu_compositing), std::nullopt, std::nullopt};
  if (playback.cdm && passes_as_engine_flag(playback.cdm->library)) {
    engine.widevine = playback.cdm->library;
    // Set only together with the engine's path, so the page is told of a module only when the
    // engine receives one.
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
  // Not deleted here: the application has to outlive the shell, and the profile is its child.
  new QApplication(application_argc, application_argv);
  return std::make_unique<QtShell>(std::move(options), std::move(router), std::move(playback));
}

}  // namespace fenwa
