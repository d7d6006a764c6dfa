#include "host/presence/presence_commands.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "host/db/library_store.h"
#include "host/presence/chat_presence.h"
#include "host/presence/desktop_settings.h"
#include "host/presence/song_notifier.h"

namespace fenwa {
namespace {

using namespace presence;

struct Presence {
  std::mutex mutex;
  DesktopSettings settings = read_desktop_settings();
  std::shared_ptr<SongNotifier> notifier;  // main thread
  std::shared_ptr<ChatPresence> chat;      // main thread
};

Presence& presence_state() {
  static Presence instance;
  return instance;
}

DesktopSettings current_settings() {
  Presence& p = presence_state();
  std::lock_guard lock(p.mutex);
  return p.settings;
}

ArgCheck client_id() {
  return [](const Json& value) {
    if (!value.is_string()) return "invalid type: " + arg::describe(value) + ", expected a string";
    return is_client_id(value.get<std::string>()) ? std::string() : std::string("invalid value: expected up to 32 digits");
  };
}

}  // namespace

void add_presence_commands(CommandTable& table) {
  table.add({"desktop_settings_get", Runs::Main, {}, [](const Json&, CallContext&) -> Json {
               return to_json(current_settings());
             }});
  table.add({"desktop_settings_set", Runs::Main,
             {{"settings", arg::record({{"notifications", arg::boolean(), true},
                                        {"chatPresence", arg::boolean(), true},
                                        {"chatClientId", client_id(), true}})}},
             [](const Json& args, CallContext&) -> Json {
               Presence& p = presence_state();
               std::lock_guard lock(p.mutex);
               const DesktopSettings changed = with_changes(p.settings, args.at("settings"));
               try {
                 write_desktop_settings(changed);
               } catch (const std::exception& error) {
                 throw CommandError(std::string("the settings could not be saved: ") + error.what());
               }
               p.settings = changed;
               if (p.chat) p.chat->refresh();
               return to_json(changed);
             }});
  // Whether the main window has the focus, as the page sees it.
  table.add({"update_window_focus", Runs::Main, {{"focused", arg::boolean()}},
             [](const Json& args, CallContext&) -> Json {
               if (const auto& notifier = presence_state().notifier) notifier->set_focused(args.at("focused").get<bool>());
               return nullptr;
             }});
}

void install_desktop_presence(AppState& app) {
  Presence& p = presence_state();
  Runtime& runtime = *app.runtime;
  Shell& shell = *app.shell;
  SongNotifier::Hooks hooks;
  hooks.blocking = [&runtime](SongNotifier::Task task) { runtime.spawn_blocking(std::move(task)); };
  hooks.post_to_main = [&shell](SongNotifier::Task task) { shell.post_to_main(std::move(task)); };
  hooks.artwork = download_artwork;
  hooks.enabled = [] { return current_settings().notifications; };
  p.notifier = SongNotifier::make(make_platform_notifications(), std::move(hooks));
  ChatPresence::Hooks chat;
  chat.blocking = [&runtime](ChatPresence::Task task) { runtime.spawn_blocking(std::move(task)); };
  chat.settings = [] {
    const DesktopSettings settings = current_settings();
    return ChatSettings{settings.chat_presence, settings.chat_client_id};
  };
  chat.wall_now = unix_now_seconds;
  chat.pid = chat_process_id();
  p.chat = ChatPresence::make(std::move(chat));
  std::weak_ptr<SongNotifier> weak_notifier = p.notifier;
  std::weak_ptr<ChatPresence> weak_chat = p.chat;
  taskbar::add_playback_observer([weak_notifier, weak_chat](const taskbar::NowPlaying& song, bool playing) {
    if (auto notifier = weak_notifier.lock()) notifier->on_playback(song, playing);
    if (auto chat = weak_chat.lock()) chat->on_playback(song, playing);
  });
}

}  // namespace fenwa
