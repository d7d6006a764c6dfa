#pragma once
// The tray icon and its menu: play/pause, previous, next, show or hide the
// window, quit. The menu's actions go to the player as the desktop's media
// controls' do (taskbar::press_button); its texts follow the UI's language and
// what plays. With "close to tray" on, the window's close button hides the
// window into the tray while the icon is shown; when the tray host goes away,
// a window hidden there comes back. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "host/desktop/taskbar.h"
#include "host/desktop/tray_backend.h"

namespace fenwa::presence {

enum class TrayLanguage { Chinese, English };

// The language of the UI's code `code` ("en", "zh-Hans"); Chinese for any other.
TrayLanguage tray_language(const std::string& code);
// The language before the UI says: the environment's locale (LC_ALL, LC_MESSAGES,
// LANG), Chinese for zh* and where none is set, else English.
TrayLanguage environment_language();

inline constexpr int kTrayPlayPause = 1;
inline constexpr int kTrayPrevious = 2;
inline constexpr int kTrayNext = 3;
inline constexpr int kTrayShowHide = 4;
inline constexpr int kTrayQuit = 5;

struct TrayView {
  bool playing = false;
  taskbar::NowPlaying song;
  bool window_hidden = false;
  TrayLanguage language = TrayLanguage::Chinese;
};
TrayMenu tray_menu(const TrayView& view);

class TrayIcon {
 public:
  struct Hooks {
    std::function<bool(bool hide)> show_window;  // shows (false) or hides (true) the main window
    std::function<bool()> close_to_tray;         // the setting
    std::function<void(bool shown)> shown;       // the icon appeared in or left the tray
  };

  TrayIcon(std::unique_ptr<TrayBackend> backend, Hooks hooks, TrayLanguage language);

  void on_playback(const taskbar::NowPlaying& song, bool playing);
  void set_language(TrayLanguage language);
  // The page has the focus: its window is on screen.
  void window_focused();
  // The main window's close button: hides the window into the tray when the
  // setting is on, the icon is shown and no quit was asked for; true then.
  bool hide_on_close();
  bool shown() const { return shown_; }
  const TrayView& view() const { return view_; }

 private:
  void activate(int id);
  bool set_hidden(bool hidden);
  void refresh();

  std::unique_ptr<TrayBackend> backend_;
  Hooks hooks_;
  TrayView view_;
  bool shown_ = false;
};

}  // namespace fenwa::presence
