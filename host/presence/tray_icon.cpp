/*
 * Keeps one `TrayView` as the state behind the tray icon and rebuilds the whole menu from it with
 * `tray_menu` whenever something visible changes. Playback, language and focus reports come in
 * through the public methods, clicks through the callbacks given to the backend. The window is
 * hidden or shown through `set_hidden`, which records the new state only if the hook succeeded.
 */
#include "host/presence/tray_icon.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace fenwa::presence {
namespace {

struct TrayTexts {
  const char* play;
  const char* pause;
  const char* previous;
  const char* next;
  const char* show;
  const char* hide;
  const char* quit;
};

// Filled by position, so both tables must keep the field order of `TrayTexts`.
constexpr TrayTexts kChinese{"播放", "暂停", "上一首", "下一首", "显示窗口", "隐藏窗口", "退出"};
constexpr TrayTexts kEnglish{"Play", "Pause", "Previous", "Next", "Show Window", "Hide Window", "Quit"};

}  // namespace

TrayLanguage tray_language(const std::string& code) {
  return code == "en" ? TrayLanguage::English : TrayLanguage::Chinese;
}

TrayLanguage environment_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C gives
    // English even with LANG=zh_CN.UTF-8.
    if (!value || !*value) continue;
    return std::string(value).rfind("zh", 0) == 0 ? TrayLanguage::Chinese : TrayLanguage::English;
  }
  return TrayLanguage::Chinese;
}

TrayMenu tray_menu(const TrayView& view) {
  const TrayTexts& t = view.language == TrayLanguage::English ? kEnglish : kChinese;
  const bool loaded = !view.song.track_id.empty();
  TrayMenu menu;
  if (loaded) menu.tooltip = view.song.artist.empty() ? view.song.title : view.song.title + " — " + view.song.artist;
  // Entries with id 0 have no action: `activate` ignores them. Show/hide and quit stay enabled
  // without a song.
  menu.items = {{kTrayPlayPause, view.playing ? t.pause : t.play, loaded},
                {kTrayPrevious, t.previous, loaded && view.song.can_go_previous},
                {kTrayNext, t.next, loaded && view.song.can_go_next},
                {0, "", true},
                {kTrayShowHide, view.window_hidden ? t.show : t.hide, true},
                {0, "", true},
                {kTrayQuit, t.quit, true}};
  return menu;
}

TrayIcon::TrayIcon(std::unique_ptr<TrayBackend> backend, Hooks hooks, TrayLanguage language)
    : backend_(std::move(backend)), hooks_(std::move(hooks)) {
  view_.language = language;
  if (!backend_) return;
  TrayBackend::Hooks events;
  // The callbacks capture `this`, so the icon must stay at its address while the backend can call
  // them.
  events.activate = [this](int id) { activate(id); };
  events.activate_icon = [this] { activate(kTrayShowHide); };
  events.shown = [this](bool shown) {
    shown_ = shown;
    // Nothing else brings a window hidden into a tray that is gone back.
    if (!shown && view_.window_hidden) set_hidden(false);
    if (hooks_.shown) hooks_.shown(shown);
  };
  backend_->start(tray_menu(view_), std::move(events));
}

void TrayIcon::on_playback(const taskbar::NowPlaying& song, bool playing) {
  // Compares the menus rather than the songs, so a report that changes nothing visible, such as
  // new artwork, does not send the backend a new menu.
  const TrayMenu before = tray_menu(view_);
  view_.song = song;
  view_.playing = playing;
  const TrayMenu after = tray_menu(view_);
  const auto same = [](const TrayMenuItem& a, const TrayMenuItem& b) {
    return a.id == b.id && a.label == b.label && a.enabled == b.enabled;
  };
  if (before.tooltip != after.tooltip ||
      !std::equal(before.items.begin(), before.items.end(), after.items.begin(), after.items.end(), same)) {
    refresh();
  }
}

void TrayIcon::set_language(TrayLanguage language) {
  if (language == view_.language) return;
  view_.language = language;
  refresh();
}

void TrayIcon::window_focused() {
  if (!view_.window_hidden) return;
  // The window is already on screen here, so only the record and the menu text are corrected;
  // `show_window` is not called.
  view_.window_hidden = false;
  refresh();
}

bool TrayIcon::hide_on_close() {
  // `set_hidden` comes last because it acts: the window is touched only after the other conditions
  // hold.
  return shown_ && !taskbar::quit_requested() && hooks_.close_to_tray() && set_hidden(true);
}

void TrayIcon::activate(int id) {
  switch (id) {
    case kTrayPlayPause: taskbar::press_button(taskbar::kPlayPauseButton); break;
    case kTrayPrevious: taskbar::press_button(taskbar::kPreviousButton); break;
    case kTrayNext: taskbar::press_button(taskbar::kNextButton); break;
    case kTrayShowHide: set_hidden(!view_.window_hidden); break;
    case kTrayQuit: taskbar::quit_application(); break;
    default: break;
  }
}

bool TrayIcon::set_hidden(bool hidden) {
  if (!hooks_.show_window(hidden)) return false;
  view_.window_hidden = hidden;
  refresh();
  return true;
}

void TrayIcon::refresh() {
  if (backend_) backend_->set_menu(tray_menu(view_));
}

}  // namespace fenwa::presence
