/*
 * Ties the song notifier, the chat presence and the tray icon to the app's commands and playback
 * reports. They share one process-wide state: the settings are guarded by its mutex because pool
 * threads read them too, and the rest belongs to the main thread. install_desktop_presence creates
 * the parts and subscribes them to playback; until then the commands find null pointers and pass
 * over them. The parts get the settings through hooks, so a change takes effect without building
 * them again.
 */
#include "host/presence/presence_commands.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "host/db/library_store.h"
#include "host/presence/chat_presence.h"
#include "host/presence/desktop_settings.h"
#include "host/presence/song_notifier.h"
#include "host/presence/tray_icon.h"

namespace fenwa {
namespace {

using namespace presence;

struct Presence {
  std::mutex mutex;
  DesktopSettings settings = read_desktop_settings();
  std::shared_ptr<SongNotifier> notifier;  // main thread
  std::shared_ptr<ChatPresence> chat;      // main thread
  std::unique_ptr<TrayIcon> tray;          // main thread
  TrayLanguage language = environment_language();  // main thread
};

// Built on the first call, which is also when the settings file is read.
Presence& presence_state() {
  static Presence instance;
  return instance;
}

// Returns a copy, so callers work with a consistent set of values and do not hold the lock.
DesktopSettings current_settings() {
  Presence& p = presence_state();
  std::lock_guard lock(p.mutex);
  return p.settings;
}

// The check returns the error's text; an empty string means the value is accepted.
ArgCheck client_id() {
  return [](const Json& value) {
    if (!value.is_string()) return "invalid type: " + arg::describe(value) + ", expected a string";
    return is_client_id(value.get<std::string>()) ? std::string() : std::string("invalid value: expected up to 32 digits");
  };
}

// The settings with whether the tray shows the icon now (without it "close to
// tray" cannot be turned on).
Json settings_answer(const DesktopSettings& settings) {
  Json answer = to_json(settings);
  // No lock is taken here: desktop_settings_set calls this while holding the mutex, which cannot
  // be locked twice by one thread. The tray is read on the main thread, where both settings
  // commands run.
  const auto& tray = presence_state().tray;
  answer["trayAvailable"] = tray && tray->shown();
  return answer;
}

}  // namespace

void add_presence_commands(CommandTable& table) {
  table.add({"desktop_settings_get", Runs::Main, {}, [](const Json&, CallContext&) -> Json {
               return settings_answer(current_settings());
             }});
  table.add({"desktop_settings_set", Runs::Main,
             {{"settings", arg::record({{"notifications", arg::boolean(), true},
                                        {"chatPresence", arg::boolean(), true},
                                        {"chatClientId", client_id(), true},
                                        {"closeToTray", arg::boolean(), true}})}},
             [](const Json& args, CallContext&) -> Json {
               Presence& p = presence_state();
               // Held from reading the old settings until the new ones are stored, so no reader
               // sees a state between them.
               std::lock_guard lock(p.mutex);
               const DesktopSettings changed = with_changes(p.settings, args.at("settings"));
               try {
                 // The file is written before the state in memory changes. If saving fails, the
                 // old settings stay in force and the caller gets the error.
                 write_desktop_settings(changed);
               } catch (const std::exception& error) {
                 throw CommandError(std::string("the settings could not be saved: ") + error.what());
               }
               p.settings = changed;
               // The chat pump reads the settings under the mutex held here, so refresh may only
               // hand it to the runtime; running it inside this call would deadlock.
               if (p.chat) p.chat->refresh();
               return settings_answer(changed);
             }});
  // Whether the main window has the focus, as the page sees it.
  table.add({"update_window_focus", Runs::Main, {{"focused", arg::boolean()}},
             [](const Json& args, CallContext&) -> Json {
               const bool focused = args.at("focused").get<bool>();
               Presence& p = presence_state();
               if (p.notifier) p.notifier->set_focused(focused);
               // The tray hears only of focus gained, while the notifier needs both directions.
               if (p.tray && focused) p.tray->window_focused();
               return nullptr;
             }});
  // The UI's language, for the tray menu's texts.
  table.add({"update_ui_language", Runs::Main, {{"language", arg::string()}},
             [](const Json& args, CallContext&) -> Json {
               Presence& p = presence_state();
               // Stored even without a tray, because install_desktop_presence passes this value to
               // the tray it creates. Before the first report it holds the language taken from the
               // environment.
               p.language = tray_language(args.at("language").get<std::string>());
               if (p.tray) p.tray->set_language(p.language);
               return nullptr;
             }});
}

void install_desktop_presence(AppState& app) {
  Presence& p = presence_state();
  // The hooks below keep references to the runtime and the shell inside the process-wide state, so
  // both must stay alive for as long as a hook can be called.
  Runtime& runtime = *app.runtime;
  Shell& shell = *app.shell;
  SongNotifier::Hooks hooks;
  hooks.blocking = [&runtime](SongNotifier::Task task) { runtime.spawn_blocking(std::move(task)); };
  hooks.post_to_main = [&shell](SongNotifier::Task task) { shell.post_to_main(std::move(task)); };
  hooks.artwork = download_artwork;
  // Asked through the hook instead of being copied once, so turning notifications off reaches the
  // existing notifier.
  hooks.enabled = [] { return current_settings().notifications; };
  p.notifier = SongNotifier::make(make_platform_notifications(), std::move(hooks));
  ChatPresence::Hooks chat;
  chat.blocking = [&runtime](ChatPresence::Task task) { runtime.spawn_blocking(std::move(task)); };
  chat.settings = [] {
    // One copy supplies both values, so the switch and the identifier come from the same state of
    // the settings.
    const DesktopSettings settings = current_settings();
    return ChatSettings{settings.chat_presence, settings.chat_client_id};
  };
  chat.wall_now = unix_now_seconds;
  chat.pid = chat_process_id();
  p.chat = ChatPresence::make(std::move(chat));
  // Without a main window there is nothing to hide or show, so no tray is made and the code
  // elsewhere has to allow for null.
  if (shell.has_window("main")) {
    TrayIcon::Hooks tray;
    // The argument selects the action: true hides the window, false shows it.
    tray.show_window = [&shell](bool hide) { return hide ? shell.hide("main") : shell.show("main"); };
    tray.close_to_tray = [] { return current_settings().close_to_tray; };
    tray.shown = [&shell](bool shown) { shell.emit("tray-available", shown); };
    p.tray = std::make_unique<TrayIcon>(make_platform_tray(), std::move(tray), p.language);
  }
  // The observer holds weak pointers, so the subscription alone does not keep the notifier or the
  // chat presence alive.
  std::weak_ptr<SongNotifier> weak_notifier = p.notifier;
  std::weak_ptr<ChatPresence> weak_chat = p.chat;
  taskbar::add_playback_observer([weak_notifier, weak_chat](const taskbar::NowPlaying& song, bool playing) {
    if (auto notifier = weak_notifier.lock()) notifier->on_playback(song, playing);
    if (auto chat = weak_chat.lock()) chat->on_playback(song, playing);
    // The tray has a single owner and cannot be held weakly, so it is looked up again on each
    // report.
    if (const auto& tray = presence_state().tray) tray->on_playback(song, playing);
  });
}

bool hide_main_window_to_tray() {
  const auto& tray = presence_state().tray;
  // With no tray the answer is false, so the window is not hidden where no icon could bring it
  // back.
  return tray && tray->hide_on_close();
}

}  // namespace fenwa
