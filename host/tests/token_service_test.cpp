// fenwa-token-service on 127.0.0.1 with an injected clock: its answers on the
// contract, the application key, the per-address limit, re-signing before
// expiry, slow and flooding clients, access logs without tokens, and its
// settings.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "host/tests/raw_connection.h"
#include "host/tests/temp_profile.h"
#include "host/tests/test_keys.h"
#include "host/token/token_service.h"

namespace fenwa {
namespace {

constexpr const char* kAppKey = "fenwa_client_prod_0123456789ab";
constexpr const char* kScript = "https://js-cdn.example/musickit/v3/musickit.js";

class RunningService {
 public:
  explicit RunningService(TokenServiceSettings settings) : pair_(testing::ec_key()) {
    settings.listen_port = 0;
    service_ = std::make_unique<TokenService>(settings, Es256Key::from_pem(testing::private_pem(pair_.get())), log_,
                                              [this] { return now.load(); });
    port_ = service_->bind();
    thread_ = std::thread([this] { service_->run(); });
    while (!service_->is_running()) std::this_thread::yield();
  }
  ~RunningService() { stop(); }
  // Stops serving and waits for the requests in progress, whose log lines are then all written.
  void stop() {
    if (!thread_.joinable()) return;
    service_->stop();
    thread_.join();
  }

  // `bytes` sent as they are on one connection; all it answers until it closes (or 10 s pass).
  std::string raw(const std::string& bytes) {
    testing::RawConnection connection(port_);
    connection.send(bytes);
    return connection.answer();
  }

  httplib::Result get(const std::string& path, const std::string& app_key = kAppKey) {
    httplib::Client client("127.0.0.1", port_);
    httplib::Headers headers;
    if (!app_key.empty()) headers.emplace("X-Fenwa-App-Key", app_key);
    return client.Get(path, headers);
  }
  std::string token() {
    auto answer = get("/api/token");
    EXPECT_EQ(answer->status, 200);
    return nlohmann::json::parse(answer->body)["token"];
  }
  nlohmann::json claims(const std::string& token) {
    const auto decoded = testing::decode_and_verify(token, pair_.get());
    EXPECT_TRUE(decoded.signature_valid);
    return decoded.claims;
  }
  int port() const { return port_; }
  std::string log_after_stop() {
    stop();
    return log_.str();
  }

  std::atomic<std::int64_t> now = 1'700'000'000;

 private:
  testing::KeyPointer pair_;
  std::ostringstream log_;
  std::unique_ptr<TokenService> service_;
  int port_ = 0;
  std::thread thread_;
};

TokenServiceSettings settings(std::int64_t validity = 3600, unsigned limit = 0, ConnectionLimits connections = {}) {
  TokenServiceSettings s;
  s.connections = connections;
  s.key_id = "KEY1234567";
  s.team_id = "TEAM123456";
  s.app_keys = {kAppKey};
  s.musickit_script_url = kScript;
  s.validity_seconds = validity;
  s.rate_limit_per_minute = limit;
  return s;
}

TEST(TokenService, AnswersTheContract) {
  RunningService service(settings());
  struct Case {
    std::string path;
    std::string app_key;
    int status;
    std::vector<std::string> body_holds;
  };
  const Case cases[] = {
      {"/api/token", kAppKey, 200, {"\"token\":\"ey"}},
      {"/api/token", "", 403, {"unknown application key"}},
      {"/api/token", "fenwa_client_prod_0123456789ac", 403, {"unknown application key"}},
      {"/health", "", 200, {"\"status\":\"ok\""}},
      {"/login?lang=en", "", 200, {"Sign in to Fenwa", kScript, "data-developer-token=\"ey", "src=\"/login.js\""}},
      {"/login?lang=zh-Hans", "", 200, {"登录 Fenwa", "lang=\"zh-CN\""}},
      {"/login?lang=fr", "", 200, {"登录 Fenwa"}},
      {"/login.js", "", 200, {"fenwa:?token=", "authorize()"}},
      {"/api/tokens", kAppKey, 404, {"not found"}},
  };
  for (const Case& c : cases) {
    auto answer = service.get(c.path, c.app_key);
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->status, c.status) << c.path;
    for (const std::string& part : c.body_holds) EXPECT_NE(answer->body.find(part), std::string::npos) << c.path << ": " << part;
  }
  auto page = service.get("/login?lang=en", "");
  EXPECT_EQ(page->get_header_value("Content-Security-Policy").rfind("script-src 'self' https://js-cdn.example;", 0), 0u);
  const auto claims = service.claims(service.token());
  EXPECT_EQ(claims["iss"], "TEAM123456");
  EXPECT_EQ(claims["exp"].get<std::int64_t>() - claims["iat"].get<std::int64_t>(), 3600);

}

TEST(TokenService, KeepsOneTokenUntilHalfItsValidityHasPassedThenSignsANewOne) {
  RunningService service(settings(3600));
  const std::string first = service.token();
  service.now += 1799;
  EXPECT_EQ(service.token(), first);
  service.now += 1;
  const std::string second = service.token();
  EXPECT_NE(second, first);
  EXPECT_EQ(service.claims(second)["iat"], service.now.load());
  EXPECT_EQ(service.claims(second)["exp"], service.now.load() + 3600);
}

TEST(TokenService, LimitsRequestsPerAddressAndMinute) {
  RunningService service(settings(3600, 3));
  service.now = 1'700'000'020;  // 20 s before the minute ends
  for (int i = 0; i < 3; ++i) EXPECT_EQ(service.get("/health")->status, 200);
  auto refused = service.get("/api/token");
  EXPECT_EQ(refused->status, 429);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "20");
  service.now += 20;
  EXPECT_EQ(service.get("/api/token")->status, 200);
}

// Requests a proxy in front might read another way, and requests pipelined
// behind the first: answered 400, or the connection closes after one answer.
TEST(TokenService, AmbiguousLengthsAre400AndOneRequestIsAnsweredPerConnection) {
  RunningService service(settings());
  const std::string health = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* status_line;
  };
  const Case cases[] = {
      {"two different lengths",
       "POST /health HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\nContent-Length: 40\r\n\r\nbody" + health,
       "HTTP/1.1 400"},
      {"a length and a transfer encoding",
       "POST /health HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
           health,
       "HTTP/1.1 400"},
      {"two pipelined requests", health + health, "HTTP/1.1 200"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string answer = service.raw(test.bytes);
    EXPECT_EQ(answer.rfind(test.status_line, 0), 0u) << answer;
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;  // one answer, then the connection closed
  }
  EXPECT_EQ(service.get("/health")->status, 200);
}

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// More clients sending their headers a byte at a time than the machine has
// cores, all still within their deadline: another client is answered.
TEST(TokenService, AnswersWhileManyClientsTrickleTheirHeaders) {
  RunningService service(settings(3600, 0, {.total = 512, .per_address = 64, .deadline = std::chrono::minutes(1)}));
  testing::RawConnections slow;
  const std::string answer = testing::answer_while_trickling(service.port(), std::thread::hardware_concurrency() + 8,
                                                             "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", kHealth, slow);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}

// A client trickling a byte every 200 ms stays under any per-read limit; its
// deadline covers the whole request, so the server closes it.
TEST(TokenService, ClosesAConnectionWhoseRequestIsNotInByItsDeadline) {
  RunningService service(settings(3600, 0, {.total = 512, .per_address = 64, .deadline = std::chrono::seconds(1)}));
  testing::RawConnection slow(service.port());
  slow.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
  EXPECT_TRUE(slow.trickle_until_closed());
  testing::RawConnection client(service.port());
  client.send(kHealth);
  EXPECT_EQ(client.answer().rfind("HTTP/1.1 200", 0), 0u);
}

// With the cap's worth of idle connections open, one more goes unanswered
// (closed at once over the per-address cap, left waiting to be taken over
// the total one), and a place that frees up serves again.
TEST(TokenService, CapsConnectionsPerAddressAndInAll) {
  const ConnectionLimits caps[] = {{.total = 512, .per_address = 4, .deadline = std::chrono::minutes(1)},
                                   {.total = 4, .per_address = 64, .deadline = std::chrono::minutes(1)}};
  for (const ConnectionLimits& limits : caps) {
    SCOPED_TRACE(::testing::Message() << "total " << limits.total << ", per address " << limits.per_address);
    RunningService service(settings(3600, 0, limits));
    testing::RawConnections idle;
    for (int i = 0; i < 4; ++i) idle.push_back(std::make_unique<testing::RawConnection>(service.port()));
    {
      testing::RawConnection over(service.port());
      over.send(kHealth);
      EXPECT_EQ(over.answer(2000), "");  // closed at once, or left waiting to be taken
    }
    idle.pop_back();
    std::string answer;
    for (int attempt = 0; attempt < 100 && answer.empty(); ++attempt) {  // until the server has seen the close
      testing::RawConnection client(service.port());
      client.send(kHealth);
      answer = client.answer();
      if (answer.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  }
}

// Connections opened and closed without a request count against the
// per-address limit as requests do.
TEST(TokenService, ConnectionsWithoutRequestsCountAgainstTheLimit) {
  RunningService service(settings(3600, 3));
  service.now = 1'700'000'020;
  for (int i = 0; i < 3; ++i) testing::RawConnection flood(service.port());  // taken before the next, in order
  auto refused = service.get("/health");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "20");
}

TEST(TokenService, LogsEachRequestAsJsonWithoutTokensOrQueries) {
  RunningService service(settings());
  const std::string token = service.token();
  service.get("/login?lang=en", "");
  service.get("/api/token", "");
  const std::string log = service.log_after_stop();
  std::istringstream lines(log);
  std::multiset<std::string> entries;  // each line's fields but the time; lines of parallel requests may swap
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json entry = nlohmann::json::parse(line);
    EXPECT_EQ(entry["time"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(entry["remote"], "127.0.0.1");
    entries.insert(entry["method"].get<std::string>() + " " + entry["path"].get<std::string>() + " " + entry["status"].dump());
  }
  EXPECT_EQ(entries, (std::multiset<std::string>{"GET /api/token 200", "GET /login 200", "GET /api/token 403"}));
  EXPECT_EQ(log.find(token.substr(token.rfind('.') + 1)), std::string::npos);
  EXPECT_EQ(log.find(kAppKey), std::string::npos);
  EXPECT_EQ(log.find("lang="), std::string::npos);
}

TEST(TokenServiceSettings, ReadsTheEnvironmentOverTheConfigFile) {
  testing::TempProfile folder;
  const auto config = folder.root() / "service.conf";
  std::ofstream(config) << "# the service\nFENWA_TS_KEY_FILE=/etc/fenwa/key.p8\nFENWA_TS_KEY_ID = FILEKEY123\n"
                           "FENWA_TS_TEAM_ID=TEAM123456\nFENWA_TS_APP_KEY=a, b\nFENWA_TS_LISTEN=[::1]:9000\n";
  std::map<std::string, std::string> variables = {{"FENWA_TS_KEY_ID", "ENVKEY1234"}, {"FENWA_TS_ORIGINS", "https://x.example,app://localhost"},
                                                  {"FENWA_TS_VALIDITY_S", "86400"}, {"FENWA_TS_CONFIG", config.string()}};
  auto environment = [&variables](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  const auto loaded = TokenServiceSettings::load(environment);
  EXPECT_EQ(loaded.key_file, "/etc/fenwa/key.p8");
  EXPECT_EQ(loaded.key_id, "ENVKEY1234");
  EXPECT_EQ(loaded.team_id, "TEAM123456");
  EXPECT_EQ(loaded.app_keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(loaded.listen_host, "::1");
  EXPECT_EQ(loaded.listen_port, 9000);
  EXPECT_EQ(loaded.validity_seconds, 86400);
  EXPECT_EQ(loaded.origins, (std::vector<std::string>{"https://x.example", "app://localhost"}));
  EXPECT_EQ(loaded.musickit_script_url, "https://js-cdn.music.apple.com/musickit/v3/musickit.js");
  EXPECT_EQ(loaded.rate_limit_per_minute, 120u);

  struct Case {
    std::string config_line;
    std::map<std::string, std::string> variables;
    std::string text;
  };
  const std::map<std::string, std::string> base = {{"FENWA_TS_KEY_FILE", "/k.p8"}, {"FENWA_TS_KEY_ID", "K"},
                                                   {"FENWA_TS_TEAM_ID", "T"}, {"FENWA_TS_APP_KEY", "a"}};
  const Case bad[] = {
      {"", {{"FENWA_TS_KEY_ID", "K"}, {"FENWA_TS_TEAM_ID", "T"}, {"FENWA_TS_APP_KEY", "a"}}, "FENWA_TS_KEY_FILE is not set"},
      {"-----BEGIN PRIVATE KEY-----", base, "must not hold the key itself"},
      {"FENWA_TS_KEY=abc", base, "expected one of the FENWA_TS_* settings"},
      {"FENWA_TS_LISTEN=8787", base, "FENWA_TS_LISTEN must be address:port"},
      {"FENWA_TS_VALIDITY_S=99999999", base, "FENWA_TS_VALIDITY_S must be a whole number from 60 to 15777000"},
      {"FENWA_TS_MUSICKIT_SCRIPT_URL=javascript:alert(1)", base, "must be an http or https address"},
  };
  for (const Case& c : bad) {
    std::ofstream(config, std::ios::trunc) << c.config_line << "\n";
    variables = c.variables;
    try {
      TokenServiceSettings::load(environment, config);
      ADD_FAILURE() << c.text;
    } catch (const SettingsError& error) {
      EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace fenwa
