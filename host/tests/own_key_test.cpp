// The user's own key in the app: kept with its ids and the key protected
// (never readable in the file), signing tokens that verify; and the loopback
// sign-in page, which answers only its page and script, only to requests
// addressed to it, holds slow clients to the connection limits, and stops
// when told or when its lifetime has passed.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "host/command_list.h"
#include "host/app_state.h"
#include "host/shell/headless_shell.h"
#include "host/tests/raw_connection.h"
#include "host/tests/temp_profile.h"
#include "host/tests/test_keys.h"
#include "host/token/login_server.h"
#include "host/token/own_key_store.h"

namespace fenwa {
namespace {

// Reversible and recognisable: enough to show what reaches the file.
class MarkingProtector : public CredentialProtector {
 public:
  std::string protect(const std::string& scope, const std::string& plain) override {
    return "fenwa-protected:v1:test:" + scope + ":" + std::string(plain.rbegin(), plain.rend());
  }
  std::string unprotect(const std::string& scope, const std::string& form) override {
    const std::string body = form.substr(std::string("fenwa-protected:v1:test:").size() + scope.size() + 1);
    return std::string(body.rbegin(), body.rend());
  }
};

std::string file_text(const std::filesystem::path& file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

TEST(OwnKeyStore, KeepsTheKeyProtectedAndSignsTokensThatVerify) {
  testing::TempProfile folder;
  MarkingProtector protector;
  OwnKeyStore store(folder.root() / "musickit_key.json", [&protector]() -> CredentialProtector& { return protector; });
  auto pair = testing::ec_key();
  const std::string pem = testing::private_pem(pair.get());
  const auto key_file = testing::write_key_file(folder.root() / "AuthKey_ABC123DEFG.p8", pem);

  EXPECT_FALSE(store.info());
  EXPECT_THROW(store.sign_developer_token(1'700'000'000), KeyError);
  for (const auto& [key_id, team_id] : {std::pair{"abc", "TEAM000001"}, std::pair{"ABC123DEFG", "TEAM-00001"}}) {
    EXPECT_THROW(store.save(key_file, key_id, team_id), KeyError);
  }
  EXPECT_THROW(store.save(testing::write_key_file(folder.root() / "open.p8", pem, 0644), "ABC123DEFG", "TEAM000001"), KeyError);
  EXPECT_FALSE(store.info());

  store.save(key_file, "ABC123DEFG", "TEAM000001");
  ASSERT_TRUE(store.info());
  EXPECT_EQ(store.info()->key_id, "ABC123DEFG");
  EXPECT_EQ(store.info()->team_id, "TEAM000001");
  const std::string stored = file_text(folder.root() / "musickit_key.json");
  EXPECT_EQ(stored.find("PRIVATE KEY"), std::string::npos);
  EXPECT_EQ(stored.find(pem.substr(28, 40)), std::string::npos);
  struct stat info {};
  stat((folder.root() / "musickit_key.json").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const auto decoded = testing::decode_and_verify(store.sign_developer_token(1'700'000'000), pair.get());
  EXPECT_TRUE(decoded.signature_valid);
  EXPECT_EQ(decoded.header["kid"], "ABC123DEFG");
  EXPECT_EQ(decoded.claims["iss"], "TEAM000001");
  EXPECT_EQ(decoded.claims["exp"], 1'700'000'000 + kOwnKeyTokenValidity);

  store.clear();
  EXPECT_FALSE(store.info());
}

httplib::Result get(const std::string& url, const std::string& path, const std::string& host = "") {
  const auto port = std::stoi(url.substr(url.rfind(':') + 1));
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  httplib::Headers headers;
  if (!host.empty()) headers.emplace("Host", host);
  return client.Get(path, headers);
}

// The page names the key file: a path it may not use is refused, and what
// keeps a file from being read never says what is there.
TEST(OwnKeyCommands, KeyFileIsAnAbsolutePathAndItsErrorsSayNothingOfWhatExists) {
  testing::TempProfile profile;
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  const CommandTable table = build_command_table();
  const auto set = [&](const std::string& key_file) {
    return table.call("musickit_key_set", {{"keyFile", key_file}, {"keyId", "ABC123DEFG"}, {"teamId", "TEAM000001"}},
                      CallContext{app, ""});
  };
  std::ofstream(profile.root() / "notes.txt") << "not a key";
  std::filesystem::create_directory(profile.root() / "folder");
  const std::string root = profile.root().string();
  for (const std::string& path : {std::string("AuthKey.p8"), root + std::string("/notes.txt\0.p8", 14)}) {
    const Answer answer = set(path);
    ASSERT_FALSE(answer.ok);
    EXPECT_NE(answer.error().find("invalid value"), std::string::npos) << answer.error();
  }
  std::vector<std::string> errors;
  for (const std::string& path : {root + "/missing.p8", root + "/notes.txt", root + "/folder", std::string("/dev/zero")}) {
    const Answer answer = set(path);
    ASSERT_FALSE(answer.ok) << path;
    errors.push_back(answer.error());
  }
  EXPECT_NE(errors[0].find("cannot read the key file"), std::string::npos) << errors[0];
  EXPECT_EQ(errors, std::vector<std::string>(errors.size(), errors[0]));
}

TEST(LoginServer, AnswersOnlyItsPageAndScriptOn127001UntilStopped) {
  LoginServer server;
  const std::string url = server.start("DEV.TOKEN.SIG", "https://js-cdn.example/musickit/v3/musickit.js", "en");
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  ASSERT_EQ(url.substr(url.size() - 14), "/login?lang=en");
  const std::string origin = url.substr(0, url.find("/login"));

  auto page = get(origin, "/login?lang=en");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("data-developer-token=\"DEV.TOKEN.SIG\""), std::string::npos);
  EXPECT_NE(page->body.find("Sign in to Fenwa"), std::string::npos);
  EXPECT_EQ(get(origin, "/login.js")->status, 200);
  for (const char* other : {"/api/token", "/health", "/", "/login.html"}) EXPECT_EQ(get(origin, other)->status, 404) << other;
  EXPECT_EQ(get(origin, "/login?lang=en", "evil.example:80")->status, 403);

  server.stop();
  EXPECT_FALSE(get(origin, "/login?lang=en"));
}

TEST(LoginServer, StopsByItselfWhenItsLifetimeHasPassed) {
  LoginServer server(std::chrono::milliseconds(50));
  const std::string url = server.start("DEV", "https://js-cdn.example/musickit.js", "zh-Hans");
  EXPECT_EQ(url.substr(url.size() - 19), "/login?lang=zh-Hans");
  for (int i = 0; i < 200 && server.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(server.running());
  EXPECT_FALSE(get(url.substr(0, url.find("/login")), "/login"));
}

int port_of(const std::string& url) { return std::stoi(url.substr(std::string("http://127.0.0.1:").size())); }

// Trickling clients, more than the machine has cores: the page still
// answers, and a connection over the cap goes unanswered.
TEST(LoginServer, AnswersWhileClientsTrickleAndCapsConnections) {
  LoginServer server(std::chrono::minutes(1), {.total = 40, .per_address = 40, .deadline = std::chrono::minutes(1)});
  const int port = port_of(server.start("DEV", "https://js-cdn.example/musickit.js", "en"));
  const std::string page = "GET /login?lang=en HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  testing::RawConnections slow;
  const std::string answer = testing::answer_while_trickling(port, std::min(39u, std::thread::hardware_concurrency() + 8),
                                                             "GET /login HTTP/1.1\r\nX-Slow: ", page, slow);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;

  while (slow.size() < 40) slow.push_back(std::make_unique<testing::RawConnection>(port));
  testing::RawConnection over(port);
  over.send(page);
  EXPECT_EQ(over.answer(2000), "");  // closed at once, or left waiting to be taken
}

TEST(LoginServer, ClosesAConnectionWhoseRequestIsNotInByItsDeadline) {
  LoginServer server(std::chrono::minutes(1), {.total = 40, .per_address = 40, .deadline = std::chrono::seconds(1)});
  testing::RawConnection slow(port_of(server.start("DEV", "https://js-cdn.example/musickit.js", "en")));
  slow.send("GET /login HTTP/1.1\r\nX-Slow: ");
  EXPECT_TRUE(slow.trickle_until_closed());
}

}  // namespace
}  // namespace fenwa
