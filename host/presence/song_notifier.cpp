/*
 * Turns playback reports into notifications: `on_playback` notes the new track on the main thread,
 * fetches its artwork through the `blocking` hook, then goes back to the main thread to show it.
 * `generation_` ties these steps together, since a waiting notice whose number is no longer
 * current is dropped.
 */
#include "host/presence/song_notifier.h"

#include <mutex>

#include "host/app_info.h"
#include "host/platform/http_client.h"
#include "host/platform/atomic_file.h"
#include "host/platform/paths.h"

namespace fenwa::presence {
namespace {

constexpr std::size_t kMaxArtworkSize = 4 * 1024 * 1024;

}  // namespace

std::shared_ptr<SongNotifier> SongNotifier::make(std::unique_ptr<NotificationBackend> backend, Hooks hooks) {
  return std::shared_ptr<SongNotifier>(new SongNotifier(std::move(backend), std::move(hooks)));
}

void SongNotifier::on_playback(const taskbar::NowPlaying& song, bool playing) {
  if (!playing || song.track_id.empty() || song.track_id == last_track_) return;
  // Recorded before the focus and setting checks, so a song they suppress is not announced later
  // when it is reported again.
  last_track_ = song.track_id;
  const std::uint64_t generation = ++generation_;
  if (!backend_ || focused_ || !hooks_.enabled()) return;
  SongNotice notice{song.title, song.artist, {}};
  std::weak_ptr<SongNotifier> weak = weak_from_this();
  // The task gets copies of the hooks and a weak pointer: it reads no member off the main thread
  // and does not keep the notifier alive.
  hooks_.blocking([weak, generation, notice = std::move(notice), url = song.artwork_url, hooks = hooks_]() mutable {
    if (!url.empty()) notice.artwork = hooks.artwork(url);
    hooks.post_to_main([weak, generation, notice = std::move(notice)] {
      auto self = weak.lock();
      // A later song, or the window focused meanwhile: this one is not shown.
      if (!self || generation != self->generation_ || self->focused_) return;
      self->backend_->show(notice);
    });
  });
}

std::filesystem::path download_artwork(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return {};
  static std::mutex mutex;
  static std::string cached_url;
  std::lock_guard lock(mutex);
  const std::filesystem::path file = paths::local_data_dir() / "notification-artwork";
  if (url == cached_url) return file;
  try {
    HttpClient::Options options;
    options.user_agent = std::string(app_info::kName) + "/" + app_info::kVersion;
    options.total_timeout = std::chrono::milliseconds(8000);
    HttpClient http(options);
    const HttpResponse response = http.get(url, {}, {}, kMaxArtworkSize);
    if (response.status != 200 || response.body.empty()) return {};
    write_file_atomically(file, response.body);
    // Set only once the file is written, so a failed download is tried again on the next call.
    cached_url = url;
    return file;
  } catch (const std::exception&) {
    return {};  // shown without artwork
  }
}

}  // namespace fenwa::presence
