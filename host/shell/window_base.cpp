/*
 * Turns calls that name a window by its label into calls on the backend's window object. A call
 * looks the label up in windows_, converts between the callers' physical pixels and the backend's
 * logical ones where a size or position is involved, and hands over to an _impl method. In the
 * other direction, the backend's signals become WindowEvents for the handlers stored on that
 * window. Events to pages and the forgetting of a window go through post_to_main.
 */
#include "host/shell/window_base.h"

#include <cmath>

#include "host/command_answer.h"

namespace fenwa {
namespace {

// lround takes halves away from zero: 801 logical pixels at scale 1.5 (1201.5) become 1202, and
// 1202 / 1.5 comes back as 801.
int scaled(int value, double factor) { return static_cast<int>(std::lround(value * factor)); }

}  // namespace

WindowSize to_physical(WindowSize size, double scale) { return {scaled(size.width, scale), scaled(size.height, scale)}; }
WindowPosition to_physical(WindowPosition position, double scale) {
  return {scaled(position.x, scale), scaled(position.y, scale)};
}
WindowSize to_logical(WindowSize size, double scale) {
  return {scaled(size.width, 1 / scale), scaled(size.height, 1 / scale)};
}
WindowPosition to_logical(WindowPosition position, double scale) {
  return {scaled(position.x, 1 / scale), scaled(position.y, 1 / scale)};
}

WindowBase::Window* WindowBase::find(const std::string& label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

void WindowBase::notify(Window& window, WindowEvent event) {
  // A handler may add another handler; the copy keeps the loop safe.
  const auto handlers = window.handlers;
  for (const auto& handler : handlers) handler(event);
}

void WindowBase::create_window(const WindowConfig& config) {
  if (find(config.label)) return;  // one window per label
  const WindowSize area = work_area_impl(nullptr);
  auto window = create_window_impl(config, opening_size(config, area), minimum_within(config, area));
  window->label = config.label;
  // The label can be found only from here on, so has_window still answers false while
  // create_window_impl runs.
  windows_[config.label] = std::move(window);
}

void WindowBase::emit(const std::string& event, const nlohmann::json& payload) {
  // The event and payload are captured by copy because the task can outlive the caller's
  // references. The windows reached are those in the map when the task runs, not when emit was
  // called.
  post_to_main([this, event, payload] {
    for (auto& [label, window] : windows_) deliver_impl(*window, event, payload);
  });
}

void WindowBase::post_to_main(std::function<void()> task) { post_impl(std::move(task)); }

bool WindowBase::has_window(const std::string& label) const { return find(label) != nullptr; }

void WindowBase::toggle_devtools(const std::string& caller) {
  Window* window = find(caller);
  if (!window) throw CommandError("current webview is not a WebviewWindow");
  toggle_devtools_impl(*window);
}

std::optional<bool> WindowBase::is_minimized(const std::string& label) const {
  const Window* window = find(label);
  return window ? is_minimized_impl(*window) : std::nullopt;
}

std::optional<bool> WindowBase::is_maximized(const std::string& label) const {
  const Window* window = find(label);
  if (!window) return std::nullopt;
  return is_maximized_impl(*window);
}

std::optional<WindowSize> WindowBase::inner_size(const std::string& label) const {
  const Window* window = find(label);
  if (!window) return std::nullopt;
  return to_physical(size_impl(*window), scale_impl(*window));
}

std::optional<WindowPosition> WindowBase::outer_position(const std::string& label) const {
  const Window* window = find(label);
  if (!window) return std::nullopt;
  return to_physical(position_impl(*window), scale_impl(*window));
}

bool WindowBase::set_size(const std::string& label, WindowSize size) {
  Window* window = find(label);
  if (!window) return false;
  // The conversion comes first because the work area is in logical pixels: 3000x2000 at scale 2
  // becomes 1500x1000, which an area of 1400x900 cuts to 1400x900.
  set_size_impl(*window, within(to_logical(size, scale_impl(*window)), work_area_impl(window)));
  return true;
}

bool WindowBase::set_position(const std::string& label, WindowPosition position) {
  Window* window = find(label);
  if (!window) return false;
  const std::vector<WorkArea> areas = work_areas_impl();
  // Reachability is judged with the window's present size, so when both size and position are
  // restored, the order of the two calls can change the result.
  set_position_impl(*window, reachable_position(to_logical(position, scale_impl(*window)), size_impl(*window), areas));
  return true;
}

bool WindowBase::show(const std::string& label) { return call(label, &WindowBase::show_impl); }
bool WindowBase::hide(const std::string& label) {
  Window* window = find(label);
  if (!window) return false;
  // Only a hide made while the close handlers run counts as keeping the window; close_requested
  // reads this mark afterwards.
  if (window->closing) window->hidden_by_handler = true;
  hide_impl(*window);
  return true;
}
bool WindowBase::minimize(const std::string& label) { return call(label, &WindowBase::minimize_impl); }
bool WindowBase::toggle_maximize(const std::string& label) { return call(label, &WindowBase::toggle_maximize_impl); }
bool WindowBase::close(const std::string& label) { return call(label, &WindowBase::close_impl); }

bool WindowBase::call(const std::string& label, void (WindowBase::*impl)(Window&)) {
  Window* window = find(label);
  if (!window) return false;
  (this->*impl)(*window);
  return true;
}

bool WindowBase::start_drag(const std::string& label) {
  Window* window = find(label);
  return window && start_drag_impl(*window);
}

void WindowBase::on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) {
  // A handler for an unknown label is dropped without notice, so the window must be created first.
  if (Window* window = find(label)) window->handlers.push_back(std::move(handler));
}

void WindowBase::message(const std::string& text) { message_impl(find("main"), text); }

void WindowBase::route(const std::string& label, const std::string& name, const JsonNode& args, Reply reply) const {
  router_(label, name, args, std::move(reply));
}

void WindowBase::geometry_changed(Window& window) {
  const WindowSize size = size_impl(window);
  const WindowPosition position = position_impl(window);
  // With nothing recorded yet, the first report counts as both resized and moved.
  const bool resized = !window.last_size || window.last_size->width != size.width ||
                       window.last_size->height != size.height;
  const bool moved = !window.last_position || window.last_position->x != position.x ||
                     window.last_position->y != position.y;
  // Recorded before the handlers run, so if one of them causes another report, it is compared with
  // the new geometry and the same change is not sent twice.
  window.last_size = size;
  window.last_position = position;
  if (resized) notify(window, WindowEvent::Resized);
  if (moved) notify(window, WindowEvent::Moved);
}

void WindowBase::state_changed(Window& window) { notify(window, WindowEvent::Resized); }

bool WindowBase::close_requested(Window& window) {
  window.closing = true;
  // Clears the mark of an earlier close attempt, so the answer depends on this round's handlers.
  window.hidden_by_handler = false;
  notify(window, WindowEvent::CloseRequested);
  window.closing = false;
  return !window.hidden_by_handler;
}

void WindowBase::destroyed(Window& window) {
  notify(window, WindowEvent::Destroyed);
  // Forgotten after the toolkit's signal has returned: the window's own
  // objects may still be on the stack now.
  post_to_main([this, label = window.label] { windows_.erase(label); });
}

}  // namespace fenwa
