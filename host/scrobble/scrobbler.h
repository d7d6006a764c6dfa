#pragma once
// The scrobbler: turns the UI's playback reports into "now playing" calls and
// counted plays, keeps every counted play in the outbox (fenwa.db) for each
// connected service, and sends the outbox in the background: at start, after
// each play, and when the next postponed item is due. Each service has one
// send at a time, apart from the other's (a slow one holds back only its
// own plays); the outbox, not memory, is the truth, so a crash or kill loses
// nothing that was counted, and a play sent but not yet cleared when the
// process died goes again with the same start time, which both services take
// as the same listen.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/http_client.h"
#include "host/db/library_store.h"
#include "host/scrobble/accounts.h"
#include "host/scrobble/play_tracker.h"
#include "host/scrobble/service.h"

namespace fenwa::scrobble {

struct ServiceAddresses {
  std::string listenbrainz;  // API base, e.g. https://api.listenbrainz.org
  std::string lastfm;        // API base, e.g. https://ws.audioscrobbler.com
};

class Scrobbler : public std::enable_shared_from_this<Scrobbler> {
 public:
  using Task = std::function<void()>;
  struct Hooks {
    // Runs `task` where it may wait (network, store).
    std::function<void(Task)> blocking;
    // Runs `task` where it may wait once `delay` has passed.
    std::function<void(std::chrono::milliseconds, Task)> blocking_after;
    // Runs `task` on the main thread once `delay` has passed.
    std::function<void(std::chrono::milliseconds, Task)> main_after;
    std::function<std::chrono::steady_clock::time_point()> steady_now = std::chrono::steady_clock::now;
    std::function<std::int64_t()> wall_now = unix_now_seconds;
  };

  static std::shared_ptr<Scrobbler> make(LibraryStore& store, std::shared_ptr<AccountStore> accounts,
                                         ServiceAddresses addresses, HttpClient::Options http, Hooks hooks);

  // Main thread: a report of the loaded song and of play/pause.
  void on_playback(const PlaybackReport& report);
  // Any thread: send what is due now (after a connection, at start).
  void wake();
  // The last failure to store a counted play (a full disk), or "" once plays
  // are stored again. Plays the store could not take are kept in memory and
  // stored at the next attempt.
  std::string store_problem() const;

  // The service `name` built for sending, or nullptr when it is not
  // connected (or its service refused the credentials).
  std::unique_ptr<Service> connected_service(std::string_view name) const;

 private:
  Scrobbler(LibraryStore& store, std::shared_ptr<AccountStore> accounts, ServiceAddresses addresses,
            HttpClient::Options http, Hooks hooks);

  void on_timer(std::uint64_t generation);
  void arm_timer();
  void record(const Listen& listen);
  void store_waiting_plays();
  void flush(const std::string& name);
  // Sends the due items of one service until none is due or an attempt fails.
  void send_due(HttpClient& http, const std::string& name, Service& service);
  void schedule_next(const std::string& name);

  LibraryStore& store_;
  std::shared_ptr<AccountStore> accounts_;
  ServiceAddresses addresses_;
  HttpClient::Options http_;
  Hooks hooks_;

  PlayTracker tracker_;            // main thread
  std::uint64_t timer_generation_ = 0;  // main thread

  // The sending of one service.
  struct Lane {
    bool flushing = false;
    bool again = false;  // woken while sending: another round follows
    std::uint64_t schedule_generation = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Lane, std::less<>> lanes_;
  std::vector<std::pair<std::vector<std::string>, Listen>> unstored_;
  std::string store_problem_;
};

}  // namespace fenwa::scrobble
