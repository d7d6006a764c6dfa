// fenwa_scrobble_soak FROM COUNT: plays songs FROM .. FROM+COUNT-1 through
// the application's scrobbler on a simulated clock (each song 200 s, counted
// after 100 s), against the store and accounts of the user's folders and the
// services the environment names (FENWA_*_BASE), while the outbox is sent in
// the background for real. Prints "played N" once song N counted, then waits
// for the outbox to empty and prints "drained". For the end-to-end test that
// kills it in the middle (e2e/scrobbling.test.mjs).
#include <charconv>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "host/app_info.h"
#include "host/config/settings.h"
#include "host/db/scrobble_outbox.h"
#include "host/runtime.h"
#include "host/scrobble/scrobbler.h"
#include "host/platform/paths.h"

namespace {

int number(const char* text) {
  int value = -1;
  const std::string_view view(text);
  std::from_chars(view.data(), view.data() + view.size(), value);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace fenwa;
  using namespace fenwa::scrobble;
  if (argc != 3 || number(argv[1]) < 0 || number(argv[2]) < 0) {
    std::cerr << "usage: fenwa_scrobble_soak FROM COUNT\n";
    return 2;
  }
  const int from = number(argv[1]);
  const int count = number(argv[2]);
  const Settings settings = Settings::from_environment();
  auto store = open_library_store();
  const std::unique_ptr<CredentialProtector> protector =
      make_user_credential_protector(paths::local_data_dir() / "credential.key", true);
  auto accounts = std::make_shared<AccountStore>(paths::local_data_dir() / "scrobbling.json",
                                                 [&protector]() -> CredentialProtector& { return *protector; });
  Runtime runtime;  // ends (its queued sends run) before the store and the accounts
  std::chrono::steady_clock::time_point steady{};
  // Song n starts at a fixed time, so that a song played again after a kill is the same play.
  const std::int64_t first_start = unix_now_seconds() / 3600 * 3600 - 24 * 3600;
  std::int64_t wall = 0;
  Scrobbler::Hooks hooks;
  hooks.blocking = [&runtime](Scrobbler::Task task) { runtime.spawn_blocking(std::move(task)); };
  hooks.blocking_after = [&runtime](std::chrono::milliseconds, Scrobbler::Task task) {
    // Retries at once: the test has no time to wait for the backoff.
    runtime.spawn_after(std::chrono::milliseconds(200), [&runtime, task = std::move(task)]() mutable {
      runtime.spawn_blocking(std::move(task));
    });
  };
  hooks.main_after = [](std::chrono::milliseconds, Scrobbler::Task) {};
  hooks.steady_now = [&steady] { return steady; };
  hooks.wall_now = [&wall] { return wall; };
  HttpClient::Options http;
  http.user_agent = std::string(app_info::kName) + "/" + app_info::kVersion;
  auto scrobbler = Scrobbler::make(*store, accounts, {settings.listenbrainz_base, settings.lastfm_api_base}, http,
                                   std::move(hooks));
  scrobbler->wake();
  for (int n = from; n < from + count; ++n) {
    const std::string id = "soak-" + std::to_string(n);
    const std::string title = "Soak song " + std::to_string(n);
    wall = first_start + n * 200;
    scrobbler->on_playback({id, title, "Fenwa Soak", "", 200, 0, true});
    steady += std::chrono::seconds(101);
    scrobbler->on_playback({id, title, "Fenwa Soak", "", 200, 101, true});
    std::cout << "played " << n << std::endl;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  scrobbler->on_playback({"", "", "", "", 0, 0, false});
  for (;;) {
    if (summary(*store, kListenBrainz).pending == 0 && summary(*store, kLastFm).pending == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::cout << "drained" << std::endl;
  return 0;
}
