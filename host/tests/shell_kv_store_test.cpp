// The shell's key-value store and the protection of credential values.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "host/command_table.h"
#include "host/json_reader.h"
#include "host/shell/kv_store.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder named after the process and the test, so that parallel runs do
// not meet. A test plays a restart by making a second KvStores on the same folder, which has only
// the saved file to load from. The protector outlives those stores; a test that replaces the key
// file resets protector_ afterwards, before it makes the next store.
class KvStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("fenwa-kv-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would bring old stores and keys
    // into this one.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Answers the file's whole text, or an empty string when it cannot be opened.
  std::string file_text(const std::string& name = "app_store.json") const {
    std::ifstream in(folder_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The stream is a temporary, so the text is flushed and the file closed before the caller goes
  // on to load it.
  void write(const std::string& text) const { std::ofstream(folder_ / "app_store.json") << text; }
  fs::path key_file() const { return folder_ / "local" / "credential.key"; }

  fs::path folder_;
  std::unique_ptr<CredentialProtector> protector_ = nullptr;
  // Made at the first call, not in SetUp, so that a test can put a key file in place beforehand.
  // After protector_.reset() the next call makes a new protector on the same path.
  CredentialProtector& protector() {
    if (!protector_) protector_ = make_user_credential_protector(key_file(), false);
    return *protector_;
  }
};

TEST_F(KvStoreTest, CredentialsAreSavedProtectedAndReadBackPlain) {
  KvStores stores(folder_, protector());
  stores.load("app_store.json");
  stores.set("app_store.json", "developerToken", "dev-SECRET");
  stores.set("app_store.json", "musicUserToken", "user-SECRET");
  stores.set("app_store.json", "app_volume", 0.5);
  stores.save("app_store.json");

  const std::string text = file_text();
  // Both credential values contain SECRET, so one search covers the two.
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  const auto saved = nlohmann::json::parse(text);
  EXPECT_TRUE(is_protected_form(saved["developerToken"].get<std::string>()));
  EXPECT_EQ(saved["app_volume"], 0.5);
  struct stat info {};
  ASSERT_EQ(::stat(key_file().c_str(), &info), 0);
  // The mask drops the file type bits; what remains must be exactly read and write for the owner.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  KvStores again(folder_, protector());
  again.load("app_store.json");
  // Entries come as [key, value] pairs in the order they were set, with the credentials plain
  // again.
  EXPECT_EQ(again.entries("app_store.json"),
            nlohmann::json::parse(R"([["developerToken","dev-SECRET"],["musicUserToken","user-SECRET"],["app_volume",0.5]])"));
  for (auto entry : fs::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "temporary file left behind";
  }
}

TEST_F(KvStoreTest, PlainLeftoverIsProtectedAtTheNextSave) {
  write(R"({"musicUserToken":"old-PLAIN-token","app_language":"en"})");
  KvStores stores(folder_, protector());
  stores.load("app_store.json");
  EXPECT_EQ(stores.entries("app_store.json")[0][1], "old-PLAIN-token");
  // The change touches another key than the token. The save must still protect the token, since it
  // writes the whole store and not just what changed.
  stores.erase("app_store.json", "app_language");
  stores.save("app_store.json");
  EXPECT_EQ(file_text().find("PLAIN"), std::string::npos);
  EXPECT_EQ(file_text().find("app_language"), std::string::npos);
}

TEST_F(KvStoreTest, ACredentialThatCannotBeOpenedIsDropped) {
  {
    KvStores stores(folder_, protector());
    stores.load("app_store.json");
    stores.set("app_store.json", "developerToken", "dev-SECRET");
    stores.save("app_store.json");
  }
  // Moved under the other key: bound to its own key, it does not open there.
  auto saved = nlohmann::json::parse(file_text());
  saved["musicUserToken"] = saved["developerToken"];
  // Looks protected by its prefix, but the rest cannot be opened. Taken for a plain leftover, it
  // would come back as an entry; the empty list below shows that it is dropped.
  saved["developerToken"] = "fenwa-protected:v1:aes-256-gcm:AAAA";
  write(saved.dump());
  KvStores stores(folder_, protector());
  stores.load("app_store.json");
  // Neither value makes load throw: each one that fails to open costs its own entry, and here that
  // leaves none.
  EXPECT_EQ(stores.entries("app_store.json"), nlohmann::json::array());
}

// The files set aside next to `file` ("<name>.broken-...") and what each
// held (a link is followed, to show what it pointed at).
std::vector<std::string> set_aside_contents(const fs::path& file) {
  std::vector<std::string> contents;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    // rfind with position 0 matches at the start of the name or not at all, so this is a prefix
    // test.
    if (entry.path().filename().string().rfind(file.filename().string() + ".broken-", 0) != 0) continue;
    // is_regular_file follows links, so a link to a file is read through. A FIFO must be skipped
    // before the open below, which would wait for a writer.
    if (!entry.is_regular_file()) {
      contents.emplace_back("<not a file>");
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return contents;
}

// Puts the key file into one bad state after another. Each time a credential must still be set,
// saved and read back, the key file must end as a regular file with mode 0600, and a replaced key
// must be kept next to it.
TEST_F(KvStoreTest, KeyFileStatesEndWithWorkingSavesAndNothingSilentlyLost) {
  struct Case {
    const char* state;
    std::function<void(const fs::path& key)> make;
    std::vector<std::string> kept_aside;  // what was set aside
  };
  // 32 bytes is a whole key. With mode 0640 it stays in use and only its mode changes, so nothing
  // is set aside; with 5 bytes ("short") or 33 (one "x" more) the file is set aside with its
  // content.
  const std::string key_bytes(32, 'k');
  const Case cases[] = {
      {"open to the group", [&](const fs::path& key) { std::ofstream(key) << key_bytes; ::chmod(key.c_str(), 0640); }, {}},
      {"empty", [](const fs::path& key) { std::ofstream{key}; }, {""}},
      {"truncated", [](const fs::path& key) { std::ofstream(key) << "short"; }, {"short"}},
      {"too long", [&](const fs::path& key) { std::ofstream(key) << key_bytes << "x"; }, {key_bytes + "x"}},
      {"a link", [&](const fs::path& key) {
         // The target holds a good key, so it is the link itself that is refused. The file set
         // aside reads as those 32 bytes because set_aside_contents follows it.
         std::ofstream(key.parent_path() / "target") << key_bytes;
         fs::create_symlink(key.parent_path() / "target", key);
       }, {key_bytes}},
      {"a FIFO", [](const fs::path& key) { ::mkfifo(key.c_str(), 0600); }, {"<not a file>"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.state);
    fs::remove_all(folder_);
    fs::create_directories(key_file().parent_path());
    test.make(key_file());
    // Comes after the key file is made, so that the protector of the case before, with its own
    // key, is not used for this one.
    protector_.reset();
    KvStores stores(folder_, protector());
    stores.load("app_store.json");
    EXPECT_NO_THROW(stores.set("app_store.json", "developerToken", "dev-SECRET"));
    stores.save("app_store.json");
    EXPECT_EQ(file_text().find("SECRET"), std::string::npos);
    struct stat info {};
    // lstat does not follow links, so a link left in the key's place would fail the regular-file
    // check below.
    ASSERT_EQ(::lstat(key_file().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(set_aside_contents(key_file()), test.kept_aside);
    KvStores again(folder_, protector());
    again.load("app_store.json");
    EXPECT_EQ(again.entries("app_store.json"), nlohmann::json::parse(R"([["developerToken","dev-SECRET"]])"));
  }
  // Only root can give a file to another user, so other runs leave this part out.
  if (::geteuid() == 0) {  // a key file of another user is refused, with what to do, and left alone
    fs::remove_all(folder_);
    fs::create_directories(key_file().parent_path());
    std::ofstream(key_file()) << key_bytes;
    ASSERT_EQ(::chown(key_file().c_str(), 65534, 65534), 0);
    protector_.reset();
    KvStores stores(folder_, protector());
    stores.load("app_store.json");
    try {
      // The refusal comes from set, which needs the key; the load before it passes, as there is no
      // store file yet.
      stores.set("app_store.json", "developerToken", "dev-SECRET");
      // FAIL() returns from the test and does not throw, so the catch below does not take it for
      // the expected error.
      FAIL() << "set succeeded";
    } catch (const CommandError& error) {
      EXPECT_NE(std::string(error.what()).find("belongs to another user; remove it"), std::string::npos) << error.what();
    }
    // Unlike the damaged keys above, this one must not be moved aside either.
    EXPECT_EQ(set_aside_contents(key_file()).size(), 0u);
  }
}

TEST_F(KvStoreTest, ValuesSealedWithALostKeyAreDroppedAndSavingWorksAgain) {
  {
    KvStores stores(folder_, protector());
    stores.load("app_store.json");
    stores.set("app_store.json", "musicUserToken", "user-SECRET");
    stores.set("app_store.json", "app_theme_mode", "light");
    stores.save("app_store.json");
  }
  // Seven bytes replace the key that sealed the token, so the saved token can no longer be opened,
  // while the theme, stored plain, can still be read.
  std::ofstream(key_file(), std::ios::trunc) << "damaged";
  protector_.reset();
  KvStores stores(folder_, protector());
  stores.load("app_store.json");
  EXPECT_EQ(stores.entries("app_store.json"), nlohmann::json::parse(R"([["app_theme_mode","light"]])"));
  stores.set("app_store.json", "musicUserToken", "user-NEW");
  stores.save("app_store.json");
  KvStores again(folder_, protector());
  again.load("app_store.json");
  // The token was set first but now comes last: the load dropped its entry, and setting it again
  // added a new one at the end.
  EXPECT_EQ(again.entries("app_store.json"),
            nlohmann::json::parse(R"([["app_theme_mode","light"],["musicUserToken","user-NEW"]])"));
}

TEST_F(KvStoreTest, RefusesPathsOutsideTheFolderUnloadedStoresAndDamagedFiles) {
  KvStores stores(folder_, protector());
  // A store is named by a bare file name; a path that climbs, enters a subfolder or starts at the
  // root is refused by load.
  for (const char* path : {"../app_store.json", "sub/app_store.json", "..", "", "/etc/passwd"}) {
    EXPECT_THROW(stores.load(path), CommandError) << path;
  }
  // No load has succeeded on this object, so reading and setting both throw instead of starting a
  // store unasked.
  EXPECT_THROW(stores.entries("app_store.json"), CommandError);
  EXPECT_THROW(stores.set("app_store.json", "k", 1), CommandError);
}

TEST_F(KvStoreTest, AnUnreadableStoreFileIsSetAsideAndTheStoreStartsEmpty) {
  // In turn: broken syntax, a root that is not an object, a byte that is not valid UTF-8, and
  // arrays nested 300 deep.
  const std::string damaged_files[] = {"{ not json", "[1, 2]", "{\"a\": \"\xff\"}",
                                       std::string(300, '[') + std::string(300, ']')};
  for (const std::string& damaged : damaged_files) {
    // Without a fresh folder, the file set aside by the case before would be counted in this one.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write(damaged);
    KvStores stores(folder_, protector());
    ASSERT_NO_THROW(stores.load("app_store.json"));
    EXPECT_EQ(stores.entries("app_store.json"), nlohmann::json::array());
    // Exactly one file is set aside, and it holds the damaged bytes unchanged.
    EXPECT_EQ(set_aside_contents(folder_ / "app_store.json"), std::vector<std::string>{damaged});
    stores.set("app_store.json", "app_theme_mode", "dark");
    stores.save("app_store.json");
    EXPECT_EQ(nlohmann::json::parse(file_text())["app_theme_mode"], "dark");
  }
}

TEST_F(KvStoreTest, AnythingButARegularFileOfAtMost16MbIsSetAsideWithoutBlocking) {
  using Type = fs::file_type;
  // Opening the FIFO for reading could wait for a writer, and /dev/zero never ends, so the kind of
  // file has to be settled before its content is read. The last case is valid JSON: 16,777,216
  // letters and 8 characters around them, so its size alone, 8 bytes over 16 MB, gets it set
  // aside.
  const std::tuple<const char*, std::function<void(const fs::path&)>, Type> cases[] = {
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, Type::fifo},
      {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, Type::symlink},
      {"a dangling link", [](const fs::path& path) { fs::create_symlink("nowhere", path); }, Type::symlink},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, Type::directory},
      {"over 16 MB", [](const fs::path& path) { std::ofstream(path) << "{\"a\":\"" << std::string(16 << 20, 'a') << "\"}"; },
       Type::regular},
  };
  for (const auto& [what, make, type] : cases) {
    SCOPED_TRACE(what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    make(folder_ / "app_store.json");
    KvStores stores(folder_, protector());
    ASSERT_NO_THROW(stores.load("app_store.json"));
    EXPECT_EQ(stores.entries("app_store.json"), nlohmann::json::array());
    std::vector<Type> aside;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      // symlink_status reports the entry itself, so both links show as links, even the dangling
      // one. set_aside_contents would follow them.
      if (entry.path().filename().string().rfind("app_store.json.broken-", 0) == 0) aside.push_back(entry.symlink_status().type());
    }
    EXPECT_EQ(aside, std::vector<Type>{type});
    // The name must be free again after the move, so that an ordinary save can put a regular file
    // there.
    stores.set("app_store.json", "app_theme_mode", "dark");
    stores.save("app_store.json");
    EXPECT_EQ(nlohmann::json::parse(file_text())["app_theme_mode"], "dark");
  }
}

TEST_F(KvStoreTest, ManyKeysLoadAndSaveWholeAndInOrder) {
  std::string text = "{";
  // Builds {"k0":0,"k1":1,...}: the comma is left out for i = 0 alone, and the closing brace is
  // added at the write.
  for (int i = 0; i < 100'000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  write(text + "}");
  KvStores stores(folder_, protector());
  stores.load("app_store.json");
  const nlohmann::json entries = stores.entries("app_store.json");
  ASSERT_EQ(entries.size(), 100'000u);
  // Keys count from 0, so the entry at index 99,999 is the last one, k99999 with the value 99,999.
  EXPECT_EQ(entries[99'999], nlohmann::json::array({"k99999", 99'999}));
  stores.save("app_store.json");
  // Nothing was changed between load and save, so the file must hold as many keys as were loaded.
  const Json saved = read_json(file_text());
  ASSERT_EQ(saved.size(), 100'000u);
  EXPECT_EQ(saved.begin().key(), "k0");
}

}  // namespace
}  // namespace fenwa
