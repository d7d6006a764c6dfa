#pragma once
// Notifications on song change: when a new song starts playing, its title,
// artist and artwork through the desktop's notification service, replacing
// the one before. Nothing while the main window has the focus, or with the
// setting off. Main thread, except the artwork's download.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/desktop/notification_backend.h"
#include "host/desktop/taskbar.h"

namespace fenwa::presence {

class SongNotifier : public std::enable_shared_from_this<SongNotifier> {
 public:
  using Task = std::function<void()>;
  struct Hooks {
    std::function<void(Task)> blocking;      // where the artwork may be downloaded
    std::function<void(Task)> post_to_main;  // back to the main thread
    // The artwork at `url` as a local file, or an empty path (waits; never throws).
    std::function<std::filesystem::path(const std::string& url)> artwork;
    std::function<bool()> enabled;
  };

  static std::shared_ptr<SongNotifier> make(std::unique_ptr<NotificationBackend> backend, Hooks hooks);

  void on_playback(const taskbar::NowPlaying& song, bool playing);
  void set_focused(bool focused) { focused_ = focused; }

 private:
  SongNotifier(std::unique_ptr<NotificationBackend> backend, Hooks hooks)
      : backend_(std::move(backend)), hooks_(std::move(hooks)) {}

  std::unique_ptr<NotificationBackend> backend_;
  Hooks hooks_;
  std::string last_track_;
  std::uint64_t generation_ = 0;
  bool focused_ = false;
};

// The artwork downloader of the application: http(s) images up to 4 MB,
// kept as one file in the local data folder, reused for the same address.
std::filesystem::path download_artwork(const std::string& url);

}  // namespace fenwa::presence
