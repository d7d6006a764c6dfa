#include "host/shell/gtk/gtk_shell.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "host/app_info.h"
#include "host/command_table.h"
#include "host/log.h"
#include "host/shell/content_policy.h"
#include "host/shell/render_device.h"
#include "host/shell/page_settings.h"
#include "host/shell/widevine.h"
#include "host/shell/gtk/dialogs.h"
#include "host/shell/ui_files/embedded_ui.h"
#include "host/shell/gtk/navigation.h"

namespace fenwa {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

WebKitWebView* view_for_automation(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app_info::kName);
  webkit_application_info_set_version(info, app_info::kVersionMajor, app_info::kVersionMinor, app_info::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_automation), view);
}

int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

// The work area (the screen less the desktop's panels) of the primary
// monitor, in logical pixels; the first monitor's where none is primary.
WindowSize work_area() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width, area.height};
}

// The host publishes its own media controls (MPRIS); WebKit's per-page media
// session player would show the desktop a second Fenwa player.
void disable_page_media_session(WebKitSettings* settings) {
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

GtkShell::GtkShell(ShellOptions options, CallRouter router)
    : options_(std::move(options)),
      gpu_compositing_(composite_with_gpu(options_.settings.gpu_compositing)),
      router_(std::move(router)) {
  if (!gpu_compositing_) {
    log_line("the page is drawn in software (no GPU render device, or FENWA_GPU_COMPOSITING=off)");
  }
  const std::string nonce = new_script_nonce();
  scheme_content_ = {embedded_ui(), content_security_policy(kAppOrigin, nonce, options_.settings), nonce};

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
  for (auto& [label, window] : windows_) gtk_widget_destroy(GTK_WIDGET(window->window));
  g_object_unref(context_);
}

void GtkShell::create_window(const WindowConfig& config) {
  auto entry = std::make_unique<Window>();
  entry->label = config.label;
  Window* self = entry.get();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // WebKitGTK has no EME: the page plays previews only, and is told of a
  // Widevine module found so that it can point at the Chromium engine.
  const PlaybackOffer playback{"webkitgtk", find_widevine_cdm(widevine_search_from_environment()), false};
  entry->bridge = std::make_unique<Bridge>(
      content, BridgeOptions{kAppOrigin, page_settings(options_.settings, playback, gpu_compositing_),
                             [this, label = config.label](const std::string& name, const JsonNode& args, Reply reply) {
                               router_(label, name, args, std::move(reply));
                             }});

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", TRUE, "enable-encrypted-media", TRUE, "media-playback-requires-user-gesture", FALSE,
      "javascript-can-open-windows-automatically", FALSE, nullptr);
  disable_page_media_session(settings);
  if (!gpu_compositing_) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  entry->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                             content, "settings", settings, "website-policies", policies,
                                             "is-controlled-by-automation", options_.automation, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(content);

  entry->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(entry->window, config.title.c_str());
  const WindowSize area = work_area();
  const WindowSize size = opening_size(config, area);
  gtk_window_set_default_size(entry->window, size.width, size.height);
  if (const auto minimum = minimum_within(config, area)) {
    GdkGeometry hints{};
    hints.min_width = minimum->width;
    hints.min_height = minimum->height;
    gtk_window_set_geometry_hints(entry->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(entry->window, config.decorations);
  gtk_container_add(GTK_CONTAINER(entry->window), GTK_WIDGET(entry->view));
  gtk_widget_show(GTK_WIDGET(entry->view));

  install_navigation_policy(entry->view, kAppOrigin);
  install_script_dialogs(entry->view, entry->window);
  if (options_.automation && config.label == "main") {
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), entry->view);
  }

  g_signal_connect(entry->window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     notify(*static_cast<Window*>(data), WindowEvent::Resized);
                     return FALSE;
                   }), self);
  g_signal_connect(entry->window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
                     if (event->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED)) {
                       notify(*static_cast<Window*>(data), WindowEvent::Resized);
                     }
                     return FALSE;
                   }), self);
  // WebKit hides the page while the window is unmapped or minimised, not while other windows cover it
  // whole: the view is then taken off the window until the X server says it can be seen again.
  gtk_widget_add_events(GTK_WIDGET(entry->window), GDK_VISIBILITY_NOTIFY_MASK);
  g_signal_connect(entry->window, "visibility-notify-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventVisibility* event, gpointer view) -> gboolean {
                     gtk_widget_set_child_visible(GTK_WIDGET(view), event->state != GDK_VISIBILITY_FULLY_OBSCURED);
                     return FALSE;
                   }), entry->view);
  g_signal_connect(entry->window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     notify(*static_cast<Window*>(data), WindowEvent::CloseRequested);
                     return FALSE;
                   }), self);
  g_signal_connect(entry->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     notify(*static_cast<Window*>(data), WindowEvent::Destroyed);
                   }), self);

  const std::string uri = std::string(kAppOrigin) + config.entry_page;
  webkit_web_view_load_uri(entry->view, uri.c_str());
  if (config.visible) gtk_widget_show(GTK_WIDGET(entry->window));
  windows_[config.label] = std::move(entry);
}

void GtkShell::notify(Window& window, WindowEvent event) {
  for (auto& handler : window.handlers) handler(event);
}

void GtkShell::run() {
  gtk_main();
  std::exit(0);
}

GtkShell::Window* GtkShell::find(const std::string& label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

void GtkShell::emit(const std::string& event, const nlohmann::json& payload) {
  post_to_main([this, event, payload] {
    for (auto& [label, window] : windows_) window->bridge->deliver(window->view, event, payload);
  });
}

void GtkShell::post_to_main(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                  [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool GtkShell::has_window(const std::string& label) const { return find(label) != nullptr; }

void GtkShell::toggle_devtools(const std::string& caller) {
  Window* window = find(caller);
  if (!window) throw CommandError("current webview is not a WebviewWindow");
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(window->view);
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

std::optional<bool> GtkShell::is_minimized(const std::string& label) const {
  Window* window = find(label);
  GdkWindow* surface = window ? gtk_widget_get_window(GTK_WIDGET(window->window)) : nullptr;
  if (!surface) return std::nullopt;
  return (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

std::optional<bool> GtkShell::is_maximized(const std::string& label) const {
  Window* window = find(label);
  if (!window) return std::nullopt;
  return gtk_window_is_maximized(window->window) != FALSE;
}

std::optional<WindowSize> GtkShell::inner_size(const std::string& label) const {
  Window* window = find(label);
  if (!window) return std::nullopt;
  int width = 0, height = 0;
  gtk_window_get_size(window->window, &width, &height);
  const int scale = scale_of(window->window);
  return WindowSize{width * scale, height * scale};
}

std::optional<WindowPosition> GtkShell::outer_position(const std::string& label) const {
  Window* window = find(label);
  if (!window) return std::nullopt;
  int x = 0, y = 0;
  gtk_window_get_position(window->window, &x, &y);
  const int scale = scale_of(window->window);
  return WindowPosition{x * scale, y * scale};
}

bool GtkShell::set_size(const std::string& label, WindowSize size) {
  Window* window = find(label);
  if (!window) return false;
  const int scale = scale_of(window->window);
  const WindowSize fitted = within({size.width / scale, size.height / scale}, work_area());
  gtk_window_resize(window->window, fitted.width, fitted.height);
  return true;
}

bool GtkShell::set_position(const std::string& label, WindowPosition position) {
  Window* window = find(label);
  if (!window) return false;
  const int scale = scale_of(window->window);
  gtk_window_move(window->window, position.x / scale, position.y / scale);
  return true;
}

bool GtkShell::show(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  gtk_window_present(window->window);
  return true;
}

bool GtkShell::minimize(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  gtk_window_iconify(window->window);
  return true;
}

bool GtkShell::toggle_maximize(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  if (gtk_window_is_maximized(window->window)) {
    gtk_window_unmaximize(window->window);
  } else {
    gtk_window_maximize(window->window);
  }
  return true;
}

bool GtkShell::close(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  gtk_window_close(window->window);
  return true;
}

bool GtkShell::start_drag(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window->window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window->window, 1, x, y, gtk_get_current_event_time());
  return true;
}

void GtkShell::on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) {
  if (Window* window = find(label)) window->handlers.push_back(std::move(handler));
}

void GtkShell::message(const std::string& text) {
  Window* main = find("main");
  show_message(main ? main->window : nullptr, text);
}

std::unique_ptr<PlatformShell> make_platform_shell(ShellOptions options, CallRouter router) {
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
  return std::make_unique<GtkShell>(std::move(options), std::move(router));
}

}  // namespace fenwa
