/*
 * Connects scrobbling to the application: the commands that link, query and unlink the two
 * accounts, and the wiring that starts the scrobbler. Both sides share one process-wide object
 * with the account store and, once install_scrobbler has run, the scrobbler. Commands that connect
 * an account ask the service first, store the result next and wake the scrobbler last, so that it
 * finds the new account when it looks for work.
 */
#include "host/scrobble/scrobble_commands.h"

#include <memory>
#include <mutex>
#include <optional>

#include "host/app_info.h"
#include "host/db/scrobble_outbox.h"
#include "host/desktop/taskbar.h"
#include "host/scrobble/accounts.h"
#include "host/scrobble/lastfm.h"
#include "host/scrobble/listenbrainz.h"
#include "host/scrobble/scrobbler.h"
#include "host/platform/paths.h"

namespace fenwa {
namespace {

using namespace scrobble;

// What the commands and the scrobbler share, for the life of the process.
struct Scrobbling {
  std::unique_ptr<CredentialProtector> protector;
  std::mutex protector_mutex;
  std::shared_ptr<AccountStore> accounts = std::make_shared<AccountStore>(
      paths::local_data_dir() / "scrobbling.json", [this]() -> CredentialProtector& {
        // Async commands and the scrobbler's blocking tasks use the same account store, so the
        // first need for the protector can arise on two threads at once. The lock lets one of them
        // create it while the other waits.
        std::lock_guard lock(protector_mutex);
        if (!protector) protector = make_user_credential_protector(paths::local_data_dir() / "credential.key", true);
        return *protector;
      });
  std::shared_ptr<Scrobbler> scrobbler;  // set by install_scrobbler
};

// A function-local static is built on the first call, with the language guarding against two
// threads doing so. It also stays at one address, which the `this` captured in the account store's
// callback relies on.
Scrobbling& scrobbling() {
  static Scrobbling instance;
  return instance;
}

HttpClient::Options http_options() {
  HttpClient::Options options;
  options.user_agent = std::string(app_info::kName) + "/" + app_info::kVersion;
  return options;
}

ServiceAddresses addresses_of(const Settings& settings) {
  return {settings.listenbrainz_base, settings.lastfm_api_base};
}

Json rejected_json(const std::vector<OutboxItem>& items) {
  Json list = Json::array();
  for (const OutboxItem& item : items) {
    // An item without a recorded reason gets an empty string, so `reason` is a string in each
    // entry.
    list.push_back({{"title", item.listen.title},
                    {"artist", item.listen.artist},
                    {"listenedAt", item.listen.listened_at},
                    {"reason", item.rejected.value_or("")}});
  }
  return list;
}

Json service_json(LibraryStore& store, std::string_view name, const std::optional<std::string>& user, bool refused,
                  bool unreadable) {
  const OutboxSummary outbox = summary(store, name);
  // `connected` depends on the user name alone. An account whose credentials were refused still
  // has its name, so it shows as connected and refused at the same time.
  return {{"connected", user.has_value()},
          {"user", or_null(user)},
          {"refused", refused},
          {"unreadable", unreadable},
          {"pending", outbox.pending},
          {"rejected", rejected_json(outbox.rejected)}};
}

Json status_json(AppState& app) {
  Scrobbling& s = scrobbling();
  // Both services are described from this one load, so their parts of the answer belong to the
  // same state of the accounts.
  const Accounts accounts = s.accounts->load();
  LibraryStore& store = *app.store;
  Json listenbrainz = service_json(
      store, kListenBrainz, accounts.listenbrainz ? std::optional(accounts.listenbrainz->user) : std::nullopt,
      accounts.listenbrainz && accounts.listenbrainz->refused, accounts.listenbrainz_unreadable);
  Json lastfm = service_json(store, kLastFm, accounts.lastfm ? std::optional(accounts.lastfm->user) : std::nullopt,
                             accounts.lastfm && accounts.lastfm->refused, accounts.lastfm_unreadable);
  lastfm["authorising"] = s.accounts->lastfm_pending().has_value();
  // The scrobbler is null until install_scrobbler has run; that case and "no problem" both end as
  // a JSON null.
  const std::string problem = s.scrobbler ? s.scrobbler->store_problem() : std::string();
  return {{"listenbrainz", std::move(listenbrainz)},
          {"lastfm", std::move(lastfm)},
          {"storeProblem", problem.empty() ? Json(nullptr) : Json(problem)}};
}

void wake_scrobbler() {
  // Does nothing before install_scrobbler has run; the wake at the end of that function then
  // covers accounts connected earlier.
  if (const auto& scrobbler = scrobbling().scrobbler) scrobbler->wake();
}

// A non-empty string without spaces at its ends, at most 200 characters.
ArgCheck credential() {
  // An empty string means the value is accepted, other text says why it is not. Each return must
  // have the type std::string, because the lambda's return type is deduced and a bare literal
  // would not match the others.
  return [](const Json& value) {
    if (!value.is_string()) return "invalid type: " + arg::describe(value) + ", expected a string";
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > 200) return std::string("invalid value: expected 1 to 200 characters");
    if (text.find_first_of(" \t\r\n") != std::string::npos) return std::string("invalid value: expected no spaces");
    return std::string();
  };
}

ArgCheck service_name() {
  return [](const Json& value) {
    // Compared as JSON values, so a number or null simply matches neither name and needs no type
    // check of its own.
    if (value == Json(kListenBrainz) || value == Json(kLastFm)) return std::string();
    return "invalid value: " + arg::describe(value) + ", expected \"listenbrainz\" or \"lastfm\"";
  };
}

// Runs `body`; a failure to store the account becomes the command's error.
template <typename Body>
void storing(Body body) {
  // Statements in `body` after one that throws are skipped, so the order of the writes inside it
  // decides what remains after a failure.
  try {
    body();
  } catch (const std::exception& error) {
    throw CommandError(std::string("the account could not be stored: ") + error.what());
  }
}

}  // namespace

void add_scrobble_commands(CommandTable& table) {
  // Async: reading the accounts may ask the secret store.
  table.add({"scrobble_status", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               return status_json(context.app);
             }});
  table.add({"scrobble_connect_listenbrainz", Runs::Async, {{"token", credential()}},
             [](const Json& args, CallContext& context) -> Json {
               const std::string token = args.at("token").get<std::string>();
               HttpClient http(http_options());
               std::string user;
               try {
                 // Asked before anything is stored: a token the service does not accept leaves the
                 // present account as it was. The user name saved below comes from this answer,
                 // not from the UI.
                 user = listenbrainz::validate_token(http, context.app.settings.listenbrainz_base, token);
               } catch (const CredentialCheckError& error) {
                 throw CommandError(error.what());
               }
               storing([&] { scrobbling().accounts->set_listenbrainz(ListenBrainzAccount{user, token}); });
               wake_scrobbler();
               return {{"user", user}};
             }});
  table.add({"scrobble_lastfm_authorise", Runs::Async, {{"apiKey", credential()}, {"secret", credential()}},
             [](const Json& args, CallContext& context) -> Json {
               const lastfm::ApiKey api{args.at("apiKey").get<std::string>(), args.at("secret").get<std::string>()};
               HttpClient http(http_options());
               std::string token;
               try {
                 token = lastfm::request_token(http, context.app.settings.lastfm_api_base, api);
               } catch (const CredentialCheckError& error) {
                 throw CommandError(error.what());
               }
               // Must be stored before the address is returned. scrobble_lastfm_complete takes no
               // arguments and finds the key, the secret and the token here after the user has
               // answered in the browser.
               storing([&] { scrobbling().accounts->set_lastfm_pending(LastFmPending{api, token}); });
               // The UI opens the page in the browser (shell_open_url).
               return {{"url", lastfm::authorisation_page(context.app.settings.lastfm_auth_page, api.key, token)}};
             }});
  table.add({"scrobble_lastfm_complete", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               Scrobbling& s = scrobbling();
               const std::optional<LastFmPending> pending = s.accounts->lastfm_pending();
               if (!pending) throw CommandError("no Last.fm authorisation is under way");
               HttpClient http(http_options());
               lastfm::Session session;
               try {
                 // NotAuthorisedYet derives from CredentialCheckError, so its handler has to stand
                 // first. It keeps the pending entry, and the UI can call this command again with
                 // the same token.
                 session = lastfm::session_for(http, context.app.settings.lastfm_api_base, pending->api, pending->token);
               } catch (const lastfm::NotAuthorisedYet&) {
                 throw CommandError("not authorised yet");
               } catch (const CredentialCheckError& error) {
                 // Any other CredentialCheckError ends the attempt: the pending entry is dropped,
                 // and the user starts again with scrobble_lastfm_authorise.
                 storing([&] { s.accounts->set_lastfm_pending(std::nullopt); });
                 throw CommandError(error.what());
               }
               storing([&] {
                 // The account is written before the pending entry is cleared. If this write
                 // throws, the second is skipped and the authorisation still counts as under way.
                 s.accounts->set_lastfm(LastFmAccount{session.user, pending->api, session.key});
                 s.accounts->set_lastfm_pending(std::nullopt);
               });
               wake_scrobbler();
               return {{"user", session.user}};
             }});
  table.add({"scrobble_disconnect", Runs::Main, {{"service", service_name()}},
             [](const Json& args, CallContext&) -> Json {
               Scrobbling& s = scrobbling();
               // service_name() has let just two names through, so the other branch can only be
               // Last.fm.
               if (args.at("service") == Json(kListenBrainz)) {
                 storing([&] { s.accounts->set_listenbrainz(std::nullopt); });
               } else {
                 storing([&] {
                   // An authorisation under way goes too; otherwise a later
                   // scrobble_lastfm_complete could connect the account the user has just removed.
                   s.accounts->set_lastfm_pending(std::nullopt);
                   s.accounts->set_lastfm(std::nullopt);
                 });
               }
               return nullptr;
             }});
  table.add({"scrobble_clear_rejected", Runs::Main, {{"service", service_name()}},
             [](const Json& args, CallContext& context) -> Json {
               clear_rejected(*context.app.store, args.at("service").get<std::string>());
               return nullptr;
             }});
}

void install_scrobbler(AppState& app) {
  Scrobbling& s = scrobbling();
  Runtime& runtime = *app.runtime;
  Shell& shell = *app.shell;
  // The hooks decide where the scrobbler's work runs, and hold `runtime` and `shell` by reference,
  // so both must outlive the tasks. The clock hooks are not set here and stay as Hooks defines
  // them.
  Scrobbler::Hooks hooks;
  hooks.blocking = [&runtime](Scrobbler::Task task) { runtime.spawn_blocking(std::move(task)); };
  hooks.blocking_after = [&runtime](std::chrono::milliseconds delay, Scrobbler::Task task) {
    // The delayed callback does no work itself; it passes the task to spawn_blocking, since a
    // flush waits on the store and the network. `mutable` is needed to move the captured task out.
    runtime.spawn_after(delay, [&runtime, task = std::move(task)]() mutable { runtime.spawn_blocking(std::move(task)); });
  };
  hooks.main_after = [&runtime, &shell](std::chrono::milliseconds delay, Scrobbler::Task task) {
    // Posts to the main thread when the delay is over, because the timer task touches the play
    // tracker, which belongs to that thread.
    runtime.spawn_after(delay, [&shell, task = std::move(task)]() mutable { shell.post_to_main(std::move(task)); });
  };
  s.scrobbler = Scrobbler::make(*app.store, s.accounts, addresses_of(app.settings), http_options(), std::move(hooks));
  std::weak_ptr<Scrobbler> weak = s.scrobbler;
  // The observer holds a weak reference, so it does not keep the scrobbler alive, and a report
  // that comes after its end is dropped.
  taskbar::add_playback_observer([weak](const taskbar::NowPlaying& song, bool playing) {
    if (auto scrobbler = weak.lock()) {
      // Filled by position, so the order must follow PlaybackReport. The leading fields are all
      // strings, and swapping two of them would still compile.
      scrobbler->on_playback({song.track_id, song.title, song.artist, song.album, song.duration,
                              song.position, playing});
    }
  });
  // Starts sending what the outbox still holds from an earlier run, without waiting for a new
  // play.
  s.scrobbler->wake();
}

}  // namespace fenwa
