/*
 * Runs the app's windows on GTK, each holding one WebKit view. The constructor prepares what all
 * windows share: the web context, the app scheme's content and the navigation rules.
 * create_window_impl() then builds a view with its own bridge, puts it in a window and wires the
 * window's signals back to WindowBase through a GtkWindowEntry. Page calls go through the bridge
 * to route(), and events return through deliver_impl(). Work from other threads enters the main
 * loop through post_impl().
 */
#include "host/shell/gtk/gtk_shell.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "host/app_info.h"
#include "host/log.h"
#include "host/platform/widevine.h"
#include "host/shell/compositing.h"
#include "host/shell/content_policy.h"
#include "host/shell/gtk/dialogs.h"
#include "host/shell/page_settings.h"

namespace fenwa {
namespace {

// Runs a posted task once. The function object is freed by the destroy notice given in
// post_impl(), not here.
gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

// An automation session asking for a new view is handed the existing one.
WebKitWebView* view_for_automation(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app_info::kName);
  webkit_application_info_set_version(info, app_info::kVersionMajor, app_info::kVersionMinor, app_info::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_automation), view);
}

// The work area (the screen less the desktop's panels) of the monitor of
// `window`, or of the primary monitor; the first monitor's where none is
// primary. Logical pixels.
WindowSize work_area(GtkWindow* window) {
  GdkDisplay* display = gdk_display_get_default();
  // A window has no GdkWindow until it is realized; the primary monitor stands in until then.
  GdkWindow* surface = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  // Without any monitor the area is the largest an int can hold, so it limits nothing.
  if (!monitor) return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width, area.height};
}

// The host publishes its own media controls (MPRIS); WebKit's per-page media
// session player would show the desktop a second Fenwa player.
void disable_page_media_session(WebKitSettings* settings) {
  // The feature is looked up by its identifier at run time; an engine that does not list it is
  // left as it is.
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "MediaSession") == 0) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
  webkit_feature_list_unref(features);
}

}  // namespace

// One window as the toolkit sees it. The GtkWindow owns the view, so both pointers are plain and
// are nulled together by the "destroy" handler. A null `window` means the toolkit's side has
// already gone.
struct GtkShell::GtkWindowEntry : WindowBase::Window {
  GtkShell* shell = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<Bridge> bridge;

  ~GtkWindowEntry() override {
    if (!window) return;
    // Disconnected first, because gtk_widget_destroy() emits "destroy", whose handler would report
    // this half-destroyed entry to the shell.
    g_signal_handlers_disconnect_by_data(window, this);
    gtk_widget_destroy(GTK_WIDGET(window));
  }
};

// Members are set in the order of their declaration: options_ takes over the argument first, so
// everything after it must read options_ and not the moved-from `options`.
GtkShell::GtkShell(ShellOptions options, CallRouter router)
    : WindowBase(std::move(router)),
      options_(std::move(options)),
      gpu_compositing_(composite_with_gpu(options_.settings.gpu_compositing)),
      navigation_{kAppOrigin, options_.open_outside} {
  if (!gpu_compositing_) {
    log_line("the page is drawn in software (no GPU render device, or FENWA_GPU_COMPOSITING=off)");
  }
  const std::string nonce = new_script_nonce();
  // The same nonce goes into the content security policy and into the served content, so the two
  // must come from one call of new_script_nonce(). The content is filled before
  // register_app_scheme() hands out its address.
  scheme_content_ = {options_.ui_files, content_security_policy(kAppOrigin, nonce, options_.settings), nonce, true};

  // With a data_dir of /d, site data goes to /d/webview and the cache to /d/webview/cache.
  const std::string data = (options_.data_dir / "webview").string();
  const std::string cache = (options_.data_dir / "webview" / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  register_app_scheme(context_, scheme_content_);
  if (options_.automation) webkit_web_context_set_automation_allowed(context_, TRUE);
}

GtkShell::~GtkShell() {
  // The windows go while the shell is still whole: their views use the context and navigation_,
  // and their bridges call back into this object. Left to the base class's destructor, they would
  // outlive all of these.
  windows().clear();
  g_object_unref(context_);
}

std::unique_ptr<WindowBase::Window> GtkShell::create_window_impl(const WindowConfig& config, WindowSize size,
                                                                 std::optional<WindowSize> minimum) {
  auto entry = std::make_unique<GtkWindowEntry>();
  GtkWindowEntry* self = entry.get();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // WebKitGTK has no EME: the page plays previews only, and is told of a
  // Widevine module found so that it can point at the Chromium engine.
  const PlaybackOffer playback{"webkitgtk", find_widevine_cdm(widevine_search_from_environment()), false};
  // The bridge is made before the view, so its script and handler are already on the content
  // manager when the first page loads.
  entry->bridge = std::make_unique<Bridge>(
      content, BridgeOptions{kAppOrigin, page_settings(options_.settings, playback, gpu_compositing_),
                             [this, label = config.label](const std::string& name, const JsonNode& args, Reply reply) {
                               // The label is copied into the lambda, as `config` need not live as
                               // long as the window; it tells the router which window a call came
                               // from.
                               route(label, name, args, std::move(reply));
                             }});

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", TRUE, "enable-encrypted-media", TRUE, "media-playback-requires-user-gesture", FALSE,
      "javascript-can-open-windows-automatically", FALSE, nullptr);
  disable_page_media_session(settings);
  if (!gpu_compositing_) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Together with the gesture setting above, this lets the page start playback, with sound, from
  // script.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // Built through g_object_new() because the context, content manager, policies and automation
  // flag can be set only at construction.
  entry->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                             content, "settings", settings, "website-policies", policies,
                                             "is-controlled-by-automation", options_.automation, nullptr));
  // The view holds its own references to all three, so ours are dropped.
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(content);

  entry->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(entry->window, config.title.c_str());
  gtk_window_set_default_size(entry->window, size.width, size.height);
  if (minimum) {
    GdkGeometry hints{};
    hints.min_width = minimum->width;
    hints.min_height = minimum->height;
    gtk_window_set_geometry_hints(entry->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(entry->window, config.decorations);
  gtk_window_set_keep_above(entry->window, config.always_on_top);
  // The container takes the view's floating reference: from here the window owns the view, and
  // destroying the window lets it go.
  gtk_container_add(GTK_CONTAINER(entry->window), GTK_WIDGET(entry->view));
  gtk_widget_show(GTK_WIDGET(entry->view));

  // The policy keeps a reference to navigation_, not a copy, which is why that is a member of the
  // shell.
  install_navigation_policy(entry->view, navigation_);
  install_script_dialogs(entry->view, entry->window);
  // Automation drives the main window only; other windows do not offer their view to a session.
  if (options_.automation && config.label == "main") {
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), entry->view);
  }

  // The window's signals carry the entry, which disconnects them when it goes.
  self->shell = this;
  // The handlers reach the shell through the entry, so `shell` must be set before the first one is
  // connected. This one reports both moves and resizes, and returns FALSE so that GTK still
  // handles the event.
  g_signal_connect(entry->window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* at = static_cast<GtkWindowEntry*>(data);
                     at->shell->geometry_changed(*at);
                     return FALSE;
                   }), self);
  g_signal_connect(entry->window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
                     // The mask holds the bits that changed, so entering and leaving a state are
                     // both reported, while a change of focus alone is not.
                     if (event->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED)) {
                       auto* at = static_cast<GtkWindowEntry*>(data);
                       at->shell->state_changed(*at);
                     }
                     return FALSE;
                   }), self);
  // WebKit hides the page while the window is unmapped or minimised, not while other windows cover it
  // whole: the view is then taken off the window until the X server says it can be seen again.
  gtk_widget_add_events(GTK_WIDGET(entry->window), GDK_VISIBILITY_NOTIFY_MASK);
  g_signal_connect(entry->window, "visibility-notify-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventVisibility* event, gpointer view) -> gboolean {
                     // This unmaps the view without touching its own visible flag, so it comes
                     // back as it was. A partly covered window keeps its view.
                     gtk_widget_set_child_visible(GTK_WIDGET(view), event->state != GDK_VISIBILITY_FULLY_OBSCURED);
                     return FALSE;
                   }), entry->view);
  g_signal_connect(entry->window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* at = static_cast<GtkWindowEntry*>(data);
                     // TRUE keeps the window a handler hid instead of closing.
                     return at->shell->close_requested(*at) ? FALSE : TRUE;
                   }), self);
  g_signal_connect(entry->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* at = static_cast<GtkWindowEntry*>(data);
                     at->window = nullptr;  // gone with the toolkit's window
                     at->view = nullptr;
                     // Called last, with the pointers already cleared: if the entry is deleted in
                     // here, its destructor finds no window and does not destroy it a second time.
                     at->shell->destroyed(*at);
                   }), self);

  const std::string uri = std::string(kAppOrigin) + config.entry_page;
  // Loaded only now, when the bridge, the navigation policy and the dialogs are in place, so the
  // first page is covered by them too.
  webkit_web_view_load_uri(entry->view, uri.c_str());
  if (config.visible) gtk_widget_show(GTK_WIDGET(entry->window));
  return entry;
}

void GtkShell::run() {
  gtk_main();
  // Keeps the promise of [[noreturn]] once the main loop quits. std::exit() does not unwind the
  // stack, so destructors of the callers' local objects do not run.
  std::exit(0);
}

void GtkShell::deliver_impl(Window& window, const std::string& event, const nlohmann::json& payload) {
  auto& entry = as<GtkWindowEntry>(window);
  // The view is null once the toolkit has destroyed the window; an event that comes after that is
  // dropped.
  if (entry.view) entry.bridge->deliver(entry.view, event, payload);
}

void GtkShell::post_impl(std::function<void()> task) {
  // May be called from any thread. Tasks run on the main loop in the order posted, at default
  // priority so that redrawing and idle work do not hold them back. The destroy notice frees the
  // function even if the source is removed before it runs.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                  [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

WindowSize GtkShell::work_area_impl(const Window* window) const {
  return work_area(window ? as<GtkWindowEntry>(*window).window : nullptr);
}

std::vector<WorkArea> GtkShell::work_areas_impl() const {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  std::vector<WorkArea> areas;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    const WorkArea entry{{area.x, area.y}, {area.width, area.height}};
    // Puts the primary monitor first and keeps the others in GDK's order: for A, B, C with B
    // primary, the list grows as A, then B A, then B A C. With no primary the order is GDK's own.
    areas.insert(monitor == primary ? areas.begin() : areas.end(), entry);
  }
  return areas;
}

double GtkShell::scale_impl(const Window& window) const {
  // GTK 3 knows whole scale factors only, such as 1 or 2, so a fractional desktop scale does not
  // show here.
  return gtk_widget_get_scale_factor(GTK_WIDGET(as<GtkWindowEntry>(window).window));
}

WindowSize GtkShell::size_impl(const Window& window) const {
  WindowSize size;
  // In logical pixels, the same measure gtk_window_resize() takes, so a size read here can be
  // passed to set_size_impl().
  gtk_window_get_size(as<GtkWindowEntry>(window).window, &size.width, &size.height);
  return size;
}

WindowPosition GtkShell::position_impl(const Window& window) const {
  WindowPosition position;
  // Measured from the same reference point gtk_window_move() uses, so a position read here can be
  // passed back to set_position_impl().
  gtk_window_get_position(as<GtkWindowEntry>(window).window, &position.x, &position.y);
  return position;
}

void GtkShell::set_size_impl(Window& window, WindowSize size) {
  gtk_window_resize(as<GtkWindowEntry>(window).window, size.width, size.height);
}

void GtkShell::set_position_impl(Window& window, WindowPosition position) {
  gtk_window_move(as<GtkWindowEntry>(window).window, position.x, position.y);
}

std::optional<bool> GtkShell::is_minimized_impl(const Window& window) const {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(as<GtkWindowEntry>(window).window));
  // Before the window is realized there is no state to read, which is reported as unknown and not
  // as "not minimized".
  if (!surface) return std::nullopt;
  return (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool GtkShell::is_maximized_impl(const Window& window) const {
  return gtk_window_is_maximized(as<GtkWindowEntry>(window).window) != FALSE;
}

void GtkShell::toggle_devtools_impl(Window& window) {
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(as<GtkWindowEntry>(window).view);
  // The inspector has a view of its own only while it is open, which makes this the test for which
  // way to toggle.
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

// Presenting does more than show: it also restores a minimized window and asks for it to be raised
// and focused.
void GtkShell::show_impl(Window& window) { gtk_window_present(as<GtkWindowEntry>(window).window); }

// Only unmaps the window: the entry, the view and its page live on, and show_impl() brings them
// back.
void GtkShell::hide_impl(Window& window) { gtk_widget_hide(GTK_WIDGET(as<GtkWindowEntry>(window).window)); }

void GtkShell::minimize_impl(Window& window) { gtk_window_iconify(as<GtkWindowEntry>(window).window); }

void GtkShell::toggle_maximize_impl(Window& window) {
  GtkWindow* gtk = as<GtkWindowEntry>(window).window;
  if (gtk_window_is_maximized(gtk)) {
    gtk_window_unmaximize(gtk);
  } else {
    gtk_window_maximize(gtk);
  }
}

// Sends a delete request as the title bar's button does, so close_requested() is still asked and
// may keep the window.
void GtkShell::close_impl(Window& window) { gtk_window_close(as<GtkWindowEntry>(window).window); }

bool GtkShell::start_drag_impl(Window& window) {
  GtkWindow* gtk = as<GtkWindowEntry>(window).window;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtk));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  // The call comes from the page and brings no GDK event along, so the pointer's present place on
  // the screen is read instead. The drag is begun as one of button 1, the primary button.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(gtk, 1, x, y, gtk_get_current_event_time());
  // True means the drag was asked for; the window manager carries it out and reports nothing back
  // here.
  return true;
}

void GtkShell::message_impl(Window* parent, const std::string& text) {
  show_message(parent ? as<GtkWindowEntry>(*parent).window : nullptr, text);
}

std::unique_ptr<PlatformShell> make_platform_shell(ShellOptions options, CallRouter router) {
  // Unlike gtk_init(), this returns when no display can be opened, so the caller gets an exception
  // instead of the process ending. It must come before the shell, whose constructor already uses
  // WebKit.
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
  return std::make_unique<GtkShell>(std::move(options), std::move(router));
}

}  // namespace fenwa
