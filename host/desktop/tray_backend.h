#pragma once
// The seam to the desktop's tray (Linux: a StatusNotifierItem with its menu
// over D-Bus, tray_linux.cpp). Main thread only; a tray host that misbehaves
// or goes away only hides the icon.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fenwa::presence {

struct TrayMenuItem {
  int id = 0;  // 1 to 999, unique; 0: a separator
  std::string label;
  bool enabled = true;
};

struct TrayMenu {
  std::string tooltip;
  std::vector<TrayMenuItem> items;
};

class TrayBackend {
 public:
  struct Hooks {
    std::function<void(int id)> activate;   // a menu item was clicked
    std::function<void()> activate_icon;    // the icon itself was clicked
    std::function<void(bool shown)> shown;  // whether a tray host shows the icon now
  };
  virtual ~TrayBackend() = default;
  // Puts the icon with `menu` up and follows the tray host from now on.
  virtual void start(const TrayMenu& menu, Hooks hooks) = 0;
  // Replaces the menu (and tooltip).
  virtual void set_menu(const TrayMenu& menu) = 0;
};

// The platform's tray, or nullptr where it has none.
std::unique_ptr<TrayBackend> make_platform_tray();

}  // namespace fenwa::presence
