/*
 * Carries plays from the tracker to the two services by way of the store's outbox. A counted play
 * waits in memory until the store takes it; then a flush per service sends what is due on a
 * blocking task and plans the next run. The tracker and the timer generation belong to the main
 * thread and have no lock, while `mutex_` guards the unstored plays, the store problem and the
 * lanes.
 */
#include "host/scrobble/scrobbler.h"

#include <algorithm>

#include "host/db/scrobble_outbox.h"
#include "host/log.h"
#include "host/scrobble/lastfm.h"
#include "host/scrobble/listenbrainz.h"

namespace fenwa::scrobble {
namespace {

// Plays kept in memory while the store refuses them, at most.
constexpr std::size_t kMaxUnstored = 1000;
constexpr std::int64_t kRateLimitWait = 60;

}  // namespace

// The object must be owned by a shared_ptr from the start, because its tasks and timers rely on
// shared_from_this and weak_from_this.
std::shared_ptr<Scrobbler> Scrobbler::make(LibraryStore& store, std::shared_ptr<AccountStore> accounts,
                                           ServiceAddresses addresses, HttpClient::Options http, Hooks hooks) {
  return std::shared_ptr<Scrobbler>(
      new Scrobbler(store, std::move(accounts), std::move(addresses), std::move(http), std::move(hooks)));
}

Scrobbler::Scrobbler(LibraryStore& store, std::shared_ptr<AccountStore> accounts, ServiceAddresses addresses,
                     HttpClient::Options http, Hooks hooks)
    : store_(store),
      accounts_(std::move(accounts)),
      addresses_(std::move(addresses)),
      http_(std::move(http)),
      hooks_(std::move(hooks)) {}

// Returns nullptr for an account that is absent or marked as refused, and callers then send
// nothing. The accounts are loaded on each call, so a disconnect is noticed at the next one.
// Loading may ask the secret store, so call it from blocking tasks only.
std::unique_ptr<Service> Scrobbler::connected_service(std::string_view name) const {
  const Accounts accounts = accounts_->load();
  if (name == kListenBrainz && accounts.listenbrainz && !accounts.listenbrainz->refused) {
    return listenbrainz::make_service(addresses_.listenbrainz, accounts.listenbrainz->token);
  }
  if (name == kLastFm && accounts.lastfm && !accounts.lastfm->refused) {
    return lastfm::make_service(addresses_.lastfm, accounts.lastfm->api, accounts.lastfm->session_key);
  }
  return nullptr;
}

void Scrobbler::on_playback(const PlaybackReport& report) {
  const PlayTracker::Changes changes = tracker_.report(report, hooks_.steady_now(), hooks_.wall_now());
  if (changes.counted) record(*changes.counted);
  if (changes.now_playing) {
    for (const std::string_view name : {kListenBrainz, kLastFm}) {
      // Sent straight from the tracker's result and not put in the outbox, so a lost message is
      // not repeated. The listen is copied because `changes` ends with this function.
      hooks_.blocking([self = shared_from_this(), name, listen = *changes.now_playing] {
        if (auto service = self->connected_service(name)) {
          HttpClient http(self->http_);
          service->now_playing(http, listen);
        }
      });
    }
  }
  arm_timer();
}

void Scrobbler::arm_timer() {
  // Raising the number outdates a timer already set, which on_timer then ignores. It happens
  // before the early return, so a pause disarms the old timer as well.
  const std::uint64_t generation = ++timer_generation_;
  const auto due = tracker_.due_in(hooks_.steady_now());
  if (!due) return;
  std::weak_ptr<Scrobbler> weak = weak_from_this();
  // The extra 50 ms let the counting point pass before check() looks. Should the timer still come
  // early, on_timer arms another one.
  hooks_.main_after(*due + std::chrono::milliseconds(50), [weak, generation] {
    if (auto self = weak.lock()) self->on_timer(generation);
  });
}

void Scrobbler::on_timer(std::uint64_t generation) {
  if (generation != timer_generation_) return;
  if (auto counted = tracker_.check(hooks_.steady_now())) record(*counted);
  arm_timer();
}

void Scrobbler::record(const Listen& listen) {
  // Main thread: the names alone, so that no secret store is asked here.
  std::vector<std::string> services = accounts_->connected_names();
  // The services are fixed at this moment: a play counted with none connected is dropped, and one
  // connected later is not added to it.
  if (services.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // At the limit the newest play is dropped and the 1000 older ones stay.
    if (unstored_.size() < kMaxUnstored) unstored_.emplace_back(std::move(services), listen);
  }
  store_waiting_plays();
  wake();
}

void Scrobbler::store_waiting_plays() {
  // Held over the whole loop, so that a flush and record() cannot both enqueue the same front
  // entry.
  std::lock_guard lock(mutex_);
  while (!unstored_.empty()) {
    try {
      enqueue(store_, unstored_.front().first, unstored_.front().second);
    } catch (const StoreError& error) {
      // Logged on the first failure only; the problem text stays set until the list has been
      // emptied. The play remains at the front for the next call.
      if (store_problem_.empty()) log_line(std::string("scrobbling: a play could not be stored: ") + error.what());
      store_problem_ = error.what();
      return;
    }
    unstored_.erase(unstored_.begin());
  }
  store_problem_.clear();
}

std::string Scrobbler::store_problem() const {
  std::lock_guard lock(mutex_);
  return store_problem_;
}

void Scrobbler::wake() {
  for (const std::string_view name : {kListenBrainz, kLastFm}) {
    hooks_.blocking([self = shared_from_this(), name = std::string(name)] { self->flush(name); });
  }
}

void Scrobbler::flush(const std::string& name) {
  {
    // One flush per service at a time, or two could read the same due items and send them twice. A
    // call that finds one running sets `again`, which makes the runner do another round and pick
    // up plays stored meanwhile.
    std::lock_guard lock(mutex_);
    Lane& lane = lanes_[name];
    if (lane.flushing) {
      lane.again = true;
      return;
    }
    lane.flushing = true;
  }
  for (;;) {
    store_waiting_plays();
    // An exception that escaped here would leave `flushing` set, and later calls for this service
    // would return at once. Both handlers therefore log and go on to the release below.
    try {
      if (std::unique_ptr<Service> service = connected_service(name)) {
        HttpClient http(http_);
        send_due(http, name, *service);
      }
    } catch (const StoreError& error) {
      log_line(std::string("scrobbling: the outbox cannot be read or changed: ") + error.what());
    } catch (const std::exception& error) {
      log_line("scrobbling: sending to " + name + " failed: " + error.what());
    }
    // Testing `again` and clearing `flushing` happen under one lock; a wake arriving between the
    // two would otherwise be lost.
    std::lock_guard lock(mutex_);
    Lane& lane = lanes_[name];
    if (!lane.again) {
      lane.flushing = false;
      break;
    }
    lane.again = false;
  }
  // Leaving the loop has released the lock, which schedule_next takes itself.
  schedule_next(name);
}

void Scrobbler::send_due(HttpClient& http, const std::string& name, Service& service) {
  for (;;) {
    const std::vector<OutboxItem> items = due_items(store_, name, service.batch_limit());
    if (items.empty()) return;
    std::vector<Listen> listens;
    for (const OutboxItem& item : items) listens.push_back(item.listen);
    std::vector<Outcome> outcomes = service.submit(http, listens);
    // A batch refused as a whole may hold one bad item: each goes alone.
    const bool all_refused = std::all_of(outcomes.begin(), outcomes.end(),
                                         [](const Outcome& outcome) { return outcome.verdict == Verdict::Rejected; });
    if (items.size() > 1 && all_refused) {
      // Replaces the shared verdict with one per item: of 50 refused together, 49 may now be
      // accepted and just the bad one marked.
      for (std::size_t i = 0; i < items.size(); ++i) outcomes[i] = service.submit(http, {listens[i]}).front();
    }
    std::vector<std::int64_t> accepted;
    bool stop = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Outcome& outcome = outcomes[i];
      const std::int64_t id = items[i].id;
      switch (outcome.verdict) {
        case Verdict::Accepted: accepted.push_back(id); break;
        case Verdict::Rejected: mark_rejected(store_, id, outcome.reason); break;
        case Verdict::Retry: postpone(store_, {id}, outcome.reason, true); stop = true; break;
        case Verdict::RateLimited: postpone(store_, {id}, outcome.reason, false, kRateLimitWait); stop = true; break;
        case Verdict::Offline: postpone(store_, {id}, outcome.reason, false); stop = true; break;
        // The item is left untouched in the outbox, so it can be sent once the account is
        // connected again.
        case Verdict::Unauthorised: stop = true; break;
      }
    }
    // Done before the stop check, so that items accepted next to a postponed one are not sent a
    // second time.
    remove_accepted(store_, accepted);
    if (std::any_of(outcomes.begin(), outcomes.end(),
                    [](const Outcome& outcome) { return outcome.verdict == Verdict::Unauthorised; })) {
      log_line("scrobbling: " + name + " refused the stored credentials; connect it again in settings");
      // connected_service() gives nullptr for a refused account, so the service rests until the
      // user connects it again.
      accounts_->mark_refused(name);
    }
    if (stop) return;
  }
}

void Scrobbler::schedule_next(const std::string& name) {
  if (!connected_service(name)) return;
  std::optional<std::int64_t> wait;
  try {
    wait = seconds_until_due(store_, name);
  } catch (const StoreError&) {
    return;
  }
  if (!wait) return;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Only the latest plan counts: a delayed flush that finds a newer number returns without
    // sending.
    generation = ++lanes_[name].schedule_generation;
  }
  // At least one second, so that a wait of 0 does not make flushes follow each other without
  // pause.
  hooks_.blocking_after(std::chrono::seconds(std::max<std::int64_t>(*wait, 1)),
                        [self = shared_from_this(), name, generation] {
                          {
                            // The inner scope frees the mutex before flush(), which locks it
                            // again; a std::mutex cannot be locked twice by one thread.
                            std::lock_guard lock(self->mutex_);
                            if (generation != self->lanes_[name].schedule_generation) return;
                          }
                          self->flush(name);
                        });
}

}  // namespace fenwa::scrobble
