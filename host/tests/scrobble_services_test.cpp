// The scrobbling services' answers, each read into what becomes of the items,
// and the scrobbler sending the outbox through them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/scrobble/lastfm.h"
#include "host/app_state.h"
#include "host/scrobble/listenbrainz.h"
#include "host/scrobble/scrobbler.h"
#include "host/tests/fake_http_server.h"
#include "host/tests/store_fixture.h"

namespace fenwa::scrobble {
namespace {

using testing::FakeHttpServer;

// Checks the path from a service's HTTP answer to the fate of the stored plays, in two layers. The
// table tests send two fixed listens through one Service to a local fake server and compare the
// verdict given to each listen; the signature and credential tests call their functions directly.
// ScrobblerFixture then joins the outbox, the account store and the scrobbler to such a server. It
// runs blocking tasks inline and moves its clocks by hand, so a submission is finished when play
// or wake returns, and the test can look at the outbox at once.
struct Answer {
  int status;
  std::string body;
};

struct Case {
  // Printed with a failed check, since all the cases of a service run inside one test.
  const char* name;
  std::optional<Answer> answer;  // nullopt: the network is down
  std::vector<Verdict> verdicts;
  const char* reason = "";       // a part of the first item's reason
};

// The first listen has all its fields. The second has no album, a length of 0 and a title beyond
// ASCII, to show how absent values and UTF-8 are sent.
const std::vector<Listen> kTwo = {{"t1", "Song", "Artist", "Album", 200, 1'700'000'000},
                                  {"t2", "Ωmega", "Artist", "", 0, 1'700'000'300}};

// The outcomes of `kTwo` sent to a service answering `answer` at `path`.
std::vector<Outcome> send_through(const Case& c, const std::string& path,
                                  const std::function<std::unique_ptr<Service>(const std::string&)>& make,
                                  std::vector<testing::RecordedRequest>* requests) {
  FakeHttpServer server;
  // The handler reads c.answer without testing it. That holds because a case with no answer stops
  // the server before anything is sent, so the handler does not run for it.
  server.routes().Post(path, [&c](const httplib::Request&, httplib::Response& response) {
    response.status = c.answer->status;
    response.set_content(c.answer->body, "application/json");
  });
  server.start();
  // Read while the server is still up, so that the network-down case aims at a port that was in
  // use a moment ago.
  const std::string origin = server.origin();
  if (!c.answer) server.stop();  // nothing listens on the port any more
  HttpClient http(HttpClient::Options{});
  auto outcomes = make(origin)->submit(http, kTwo);
  *requests = server.requests();
  return outcomes;
}

// The size check comes first because the lines after it index both vectors. A failed ASSERT leaves
// this helper only; the caller goes on with its own checks.
void expect_case(const Case& c, const std::vector<Outcome>& outcomes) {
  ASSERT_EQ(outcomes.size(), c.verdicts.size()) << c.name;
  for (std::size_t i = 0; i < outcomes.size(); ++i) EXPECT_EQ(outcomes[i].verdict, c.verdicts[i]) << c.name << " #" << i;
  EXPECT_NE(outcomes[0].reason.find(c.reason), std::string::npos) << c.name << ": " << outcomes[0].reason;
}

TEST(ScrobbleServices, ListenBrainzAnswers) {
  using V = Verdict;
  // The two verdicts of a case are equal throughout, as this service answers for the batch as a
  // whole. The status picks the verdict, but a 200 also needs a body that can be read: "<html>"
  // with 200 becomes Retry, not Accepted, so the plays are not dropped on an answer nobody
  // understood.
  const std::vector<Case> cases = {
      {"accepted", Answer{200, R"({"status":"ok"})"}, {V::Accepted, V::Accepted}},
      {"rejected", Answer{400, R"({"code":400,"error":"Value for key listened_at is too low."})"}, {V::Rejected, V::Rejected},
       "too low"},
      {"rate-limited", Answer{429, R"({"code":429,"error":"Too many requests."})"}, {V::RateLimited, V::RateLimited}},
      {"invalid token", Answer{401, R"({"code":401,"error":"Invalid authorization token."})"},
       {V::Unauthorised, V::Unauthorised}},
      {"server error", Answer{500, "oops"}, {V::Offline, V::Offline}, "500"},
      {"an unexpected refusal", Answer{403, "{}"}, {V::Retry, V::Retry}, "403"},
      {"garbage", Answer{200, "<html>"}, {V::Retry, V::Retry}, "not understood"},
      {"network down", std::nullopt, {V::Offline, V::Offline}},
  };
  for (const Case& c : cases) {
    std::vector<testing::RecordedRequest> requests;
    const auto outcomes = send_through(c, "/1/submit-listens",
                                       [](const std::string& origin) { return listenbrainz::make_service(origin, "tok-1"); },
                                       &requests);
    expect_case(c, outcomes);
    // With the network down no request was recorded, so there is none to look at.
    if (!c.answer) continue;
    ASSERT_EQ(requests.size(), 1u) << c.name;
    EXPECT_EQ(requests[0].header("Authorization"), "Token tok-1");
    const Json body = Json::parse(requests[0].body);
    EXPECT_EQ(body["listen_type"], "import");
    ASSERT_EQ(body["payload"].size(), 2u);
    EXPECT_EQ(body["payload"][0]["listened_at"], 1'700'000'000);
    EXPECT_EQ(body["payload"][0]["track_metadata"]["release_name"], "Album");
    // The listen holds 200 s and the service is sent milliseconds: 200 * 1000.
    EXPECT_EQ(body["payload"][0]["track_metadata"]["additional_info"]["duration_ms"], 200000);
    // A missing album is left out of the JSON, not sent as an empty name.
    EXPECT_FALSE(body["payload"][1]["track_metadata"].contains("release_name"));
  }
}

// Builds an answer for two scrobbles: the first is taken, the second carries `ignored_code`. The
// totals in @attr stay the same whatever the code is, so a right verdict has to come from the
// item's own code. `text` goes in unescaped and must not contain quotes or backslashes.
std::string lastfm_accepted(int ignored_code, const char* text) {
  return R"({"scrobbles":{"scrobble":[{"ignoredMessage":{"code":"0","#text":""}},{"ignoredMessage":{"code":")" +
         std::to_string(ignored_code) + R"(","#text":")" + text + R"("}}],"@attr":{"accepted":1,"ignored":0}}})";
}

TEST(ScrobbleServices, LastFmAnswers) {
  using V = Verdict;
  // Here a 200 can split the batch: code 3 rejects the second scrobble alone, and code 5 marks it
  // rate-limited while the first stays accepted. For errors the number in the body matters as well
  // as the status, since 400 gives Rejected with error 6 but Retry with error 99. An answer with
  // one scrobble for two sent cannot be matched to the items, so both are retried.
  const std::vector<Case> cases = {
      {"accepted", Answer{200, lastfm_accepted(0, "")}, {V::Accepted, V::Accepted}},
      {"one ignored", Answer{200, lastfm_accepted(3, "Timestamp too old")}, {V::Accepted, V::Rejected}},
      {"rejected", Answer{400, R"({"error":6,"message":"Invalid parameters"})"}, {V::Rejected, V::Rejected}, "Invalid"},
      {"rate-limited", Answer{429, R"({"error":29,"message":"Rate Limit Exceded"})"}, {V::RateLimited, V::RateLimited}},
      {"daily limit", Answer{200, lastfm_accepted(5, "Daily scrobble limit exceeded")}, {V::Accepted, V::RateLimited}},
      {"invalid session", Answer{403, R"({"error":9,"message":"Invalid session key - Please re-authenticate"})"},
       {V::Unauthorised, V::Unauthorised}, "session"},
      {"service offline", Answer{503, R"({"error":11,"message":"Service Offline"})"}, {V::Offline, V::Offline}},
      {"server error", Answer{502, "<html>"}, {V::Offline, V::Offline}},
      {"an unknown error", Answer{400, R"({"error":99,"message":"?"})"}, {V::Retry, V::Retry}},
      {"garbage", Answer{200, "nonsense"}, {V::Retry, V::Retry}},
      {"wrong count", Answer{200, R"({"scrobbles":{"scrobble":{"ignoredMessage":{"code":"0"}}}})"}, {V::Retry, V::Retry}},
      {"network down", std::nullopt, {V::Offline, V::Offline}},
  };
  for (const Case& c : cases) {
    std::vector<testing::RecordedRequest> requests;
    const auto outcomes = send_through(
        c, "/2.0/",
        [](const std::string& origin) { return lastfm::make_service(origin, {"K", "S"}, "SK"); }, &requests);
    expect_case(c, outcomes);
    if (!c.answer) continue;
    ASSERT_EQ(requests.size(), 1u) << c.name;
    httplib::Params form;
    // The request is form-encoded, so it is decoded first; the title of the second listen, index
    // 1, must survive that round trip.
    httplib::detail::parse_query_text(requests[0].body, form);
    EXPECT_EQ(form.find("method")->second, "track.scrobble");
    EXPECT_EQ(form.find("track[1]")->second, "Ωmega");
    EXPECT_EQ(form.find("format")->second, "json");
    // Signs the received fields again. api_sig is left out because a signature cannot cover
    // itself; `format` may stay in, as signature() skips it. This shows that the request and its
    // signature agree, while the fixed digests in the next test pin the rule itself.
    HttpClient::Fields signed_fields;
    for (const auto& [name, value] : form) {
      if (name != "api_sig") signed_fields.emplace_back(name, value);
    }
    EXPECT_EQ(form.find("api_sig")->second, lastfm::signature(signed_fields, "S"));
  }
}

TEST(ScrobbleServices, LastFmSignaturesMatchTheServicesRule) {
  // Sorted by name, each name then its value, the secret last, MD5 in hex;
  // `format` not signed. The digests were made with another MD5.
  EXPECT_EQ(lastfm::signature({{"token", "T"}, {"method", "auth.getSession"}, {"api_key", "K"}, {"format", "json"}}, "S"),
            "a9b7c596842f7f7bf14e3f42ba211de8");
  // The fields are given out of order on purpose. Sorted, the signed text starts
  // "album[0]Ωapi_keyKartist[0]Aartist[1]B", so indexed names sort as plain text and the value
  // beyond ASCII goes in as its UTF-8 bytes.
  EXPECT_EQ(lastfm::signature({{"method", "track.scrobble"}, {"artist[0]", "A"}, {"track[0]", "x"}, {"timestamp[0]", "1"},
                               {"album[0]", "Ω"}, {"artist[1]", "B"}, {"track[1]", "y"}, {"timestamp[1]", "2"},
                               {"sk", "SK"}, {"api_key", "K"}},
                              "S"),
            "578a0a206f29b4caef3593c4ee81f8ff");
}

TEST(ScrobbleServices, CredentialChecksNameTheUserOrSayWhy) {
  FakeHttpServer server;
  // Good and bad tokens both get status 200; the difference lies in `valid`, so a check of the
  // status alone would let the bad one through.
  server.routes().Get("/1/validate-token", [](const httplib::Request& request, httplib::Response& response) {
    const bool good = request.get_header_value("Authorization") == "Token good";
    response.set_content(good ? R"({"code":200,"valid":true,"user_name":"ana"})"
                              : R"({"code":200,"valid":false,"message":"Token invalid."})",
                         "application/json");
  });
  // Both Last.fm calls arrive at one path and are told apart by their `method` field.
  server.routes().Post("/2.0/", [](const httplib::Request& request, httplib::Response& response) {
    const std::string method = request.get_param_value("method");
    if (method == "auth.getToken") response.set_content(R"({"token":"rt-1"})", "application/json");
    if (method == "auth.getSession") {
      response.set_content(request.get_param_value("token") == "rt-1"
                               ? R"({"session":{"name":"ana","key":"sk-1","subscriber":0}})"
                               : R"({"error":14,"message":"Unauthorized Token - This token has not been authorized"})",
                           "application/json");
    }
  });
  server.start();
  HttpClient http(HttpClient::Options{});
  EXPECT_EQ(listenbrainz::validate_token(http, server.origin(), "good"), "ana");
  EXPECT_THROW(listenbrainz::validate_token(http, server.origin(), "bad"), CredentialCheckError);
  const lastfm::ApiKey api{"K", "S"};
  EXPECT_EQ(lastfm::request_token(http, server.origin(), api), "rt-1");
  EXPECT_EQ(lastfm::session_for(http, server.origin(), api, "rt-1").key, "sk-1");
  // A token the user has not approved yet has an exception type of its own, so a caller can tell
  // waiting from failure.
  EXPECT_THROW(lastfm::session_for(http, server.origin(), api, "rt-2"), lastfm::NotAuthorisedYet);
  // The space in the token has to be encoded, or the address would break at it.
  EXPECT_EQ(lastfm::authorisation_page("https://auth.example/api/auth/", "K", "rt 1"),
            "https://auth.example/api/auth/?api_key=K&token=rt+1");
  server.stop();
  // A server that cannot be reached ends in the same exception as a refused token.
  EXPECT_THROW(listenbrainz::validate_token(http, server.origin(), "good"), CredentialCheckError);
}

// The scrobbler with its background work run at once, and its timers kept.
struct ScrobblerFixture : testing::StoreFixture {
  FakeHttpServer server;
  // The handler runs on the server's side, away from the test's thread, and holds this while it
  // uses the three fields below.
  std::mutex mutex;
  std::vector<Answer> answers;  // the next answers of submit-listens, then 200
  std::vector<std::string> accepted;  // "title@listened_at" of each listen answered 200
  bool failing = false;               // every submission answered 503
  std::shared_ptr<AccountStore> accounts;
  std::shared_ptr<Scrobbler> scrobbler;
  std::chrono::steady_clock::time_point steady{};
  // Only the delays are kept and the tasks are dropped, so nothing is retried by itself: a test
  // moves `now` and calls wake() in the timer's place.
  std::vector<std::chrono::milliseconds> timers;

  // The order matters: the base set-up comes before app.store is used, the route is added before
  // the server starts, and the server runs before its origin is handed to the scrobbler.
  void SetUp() override {
    StoreFixture::SetUp();
    server.routes().Post("/1/submit-listens", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      const Json body = Json::parse(request.body);
      // Answered before anything else, so a now-playing notice neither uses up a scripted answer
      // nor fails while `failing` is set.
      if (body["listen_type"] == "playing_now") {
        response.set_content(R"({"status":"ok"})", "application/json");
        return;
      }
      // Comes before the scripted answers, which are therefore not used up while the service is
      // failing.
      if (failing) {
        response.status = 503;
        return;
      }
      // Listens are recorded in this branch alone. A scripted 200 passes it by, so `accepted` is
      // complete only in a test that leaves `answers` empty.
      if (answers.empty()) {
        for (const Json& listen : body["payload"]) {
          accepted.push_back(listen["track_metadata"]["track_name"].get<std::string>() + "@" +
                             std::to_string(listen["listened_at"].get<std::int64_t>()));
        }
        response.set_content(R"({"status":"ok"})", "application/json");
        return;
      }
      response.status = answers.front().status;
      response.set_content(answers.front().body, "application/json");
      answers.erase(answers.begin());
    });
    server.start();
    // The protector is built at its first use and handed out by reference, so the fixture has to
    // own it.
    accounts = std::make_shared<AccountStore>(profile.data_dir() / "scrobbling.json", [this]() -> CredentialProtector& {
      if (!protector) protector = make_user_credential_protector(profile.data_dir() / "credential.key", false);
      return *protector;
    });
    accounts->set_listenbrainz(ListenBrainzAccount{"ana", "tok"});
    Scrobbler::Hooks hooks;
    // Running the task in place makes sending synchronous: on_playback and wake return after the
    // service has answered.
    hooks.blocking = [](Scrobbler::Task task) { task(); };
    hooks.blocking_after = [this](std::chrono::milliseconds delay, Scrobbler::Task) { timers.push_back(delay); };
    hooks.main_after = [](std::chrono::milliseconds, Scrobbler::Task) {};
    hooks.steady_now = [this] { return steady; };
    hooks.wall_now = [this] { return now; };
    scrobbler = Scrobbler::make(*app.store, accounts, {server.origin(), server.origin()}, {}, std::move(hooks));
  }

  // One full play of song `i` (100 s, counted at 50 s).
  void play(int i) {
    const std::string id = "t" + std::to_string(i);
    scrobbler->on_playback({id, "Song " + id, "Artist", "", 100, 0, true});
    // Both clocks move by the same 60 s, which takes the 100 s track past its 50 s mark. It also
    // outlasts the first backoff of 30 s, so an earlier play that failed can be due again when
    // this one ends.
    steady += std::chrono::seconds(60);
    now += 60;
    scrobbler->on_playback({id, "Song " + id, "Artist", "", 100, 60, false});
  }
  // Counts requests that carry plays. Starting a song can send a now-playing notice too, and
  // counting those would hide how many batches went out.
  std::size_t submits() {
    std::size_t count = 0;
    for (const auto& request : server.requests()) {
      if (request.body.find("\"playing_now\"") == std::string::npos) ++count;
    }
    return count;
  }

  std::unique_ptr<CredentialProtector> protector;
};

TEST_F(ScrobblerFixture, SendsCountedPlaysAndKeepsWhatTheServiceDidNotTake) {
  play(1);
  EXPECT_EQ(submits(), 1u);
  EXPECT_EQ(summary(*app.store, kListenBrainz).pending, 0);

  // One scripted failure; the retry after it finds the list empty and gets the default 200.
  answers = {{500, "oops"}};
  play(2);
  EXPECT_EQ(summary(*app.store, kListenBrainz).pending, 1) << "kept for the next attempt";
  ASSERT_FALSE(timers.empty());
  EXPECT_EQ(timers.back(), std::chrono::seconds(30));
  // Exactly the delay the timer asked for, after which the item is due.
  now += 30;
  scrobbler->wake();
  EXPECT_EQ(summary(*app.store, kListenBrainz).pending, 0);

  // A batch refused as a whole goes again one by one; the bad one is kept refused.
  failing = true;
  play(3);
  play(4);
  failing = false;
  // Long enough for both failed plays to be due, so they leave in one batch.
  now += 60;
  // In order: the batch of t3 and t4 is refused with 400, t3 alone is taken, and t4 alone is
  // refused and kept with the message as its reason.
  answers = {{400, R"({"error":"bad listen"})"}, {200, R"({"status":"ok"})"}, {400, R"({"error":"bad listen"})"}};
  scrobbler->wake();
  const OutboxSummary after = summary(*app.store, kListenBrainz);
  EXPECT_EQ(after.pending, 0);
  ASSERT_EQ(after.rejected.size(), 1u);
  EXPECT_EQ(after.rejected[0].listen.track_id, "t4");
  EXPECT_EQ(after.rejected[0].rejected, "bad listen");
}

TEST_F(ScrobblerFixture, ARefusedTokenHoldsThePlaysForTheNextConnection) {
  answers = {{401, R"({"error":"Invalid authorization token."})"}};
  play(1);
  // The refusal is saved with the account, which is what keeps the next play from being sent.
  EXPECT_TRUE(accounts->load().listenbrainz->refused);
  play(2);
  EXPECT_EQ(submits(), 1u) << "nothing sent with a refused token";
  EXPECT_EQ(summary(*app.store, kListenBrainz).pending, 2);
  // Storing a new account replaces the refused one, so the next wake may send again.
  accounts->set_listenbrainz(ListenBrainzAccount{"ana", "tok-2"});
  scrobbler->wake();
  EXPECT_EQ(summary(*app.store, kListenBrainz).pending, 0);
  EXPECT_EQ(submits(), 2u) << "both in one batch";
}

TEST_F(ScrobblerFixture, PlaysTheDiskCouldNotTakeWaitInMemory) {
  // While the service fails, no play is removed from the outbox, so no room is freed as it fills.
  failing = true;
  // The disk full: the file may not grow, and its free room is taken.
  execute_batch(raw(), "CREATE TABLE padding (bytes BLOB); PRAGMA max_page_count = 1;");
  while (sqlite3_exec(raw(), "INSERT INTO padding VALUES (randomblob(200))", nullptr, nullptr, nullptr) == SQLITE_OK) {
  }
  // Plays until the outbox's own room is used up, and ten more.
  int plays = 0;
  while (scrobbler->store_problem().empty() && plays < 1000) play(plays++);
  // These arrive when the store is known to be full, so more than one play has to wait in memory.
  for (int i = 0; i < 10; ++i) play(plays++);
  EXPECT_NE(scrobbler->store_problem().find("full"), std::string::npos) << scrobbler->store_problem();
  execute_batch(raw(), "PRAGMA max_page_count = 1000000;");
  failing = false;
  // Makes the plays put off by the 503 answers due again.
  now += 3600;
  // This one call has to store the plays waiting in memory and also send them along with those
  // already in the outbox.
  scrobbler->wake();
  EXPECT_EQ(scrobbler->store_problem(), "");
  EXPECT_EQ(summary(*app.store, kListenBrainz).pending, 0);
  // The song numbers differ, so the entries do too. An `accepted` shorter than `plays` would mean
  // a lost play, and a smaller set a doubled one.
  std::set<std::string> distinct(accepted.begin(), accepted.end());
  EXPECT_EQ(accepted.size(), static_cast<std::size_t>(plays)) << "every play taken once it was stored";
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(plays)) << "none twice";
}

}  // namespace
}  // namespace fenwa::scrobble
