// The shell's key-value store and the protection of credential values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/command_table.h"
#include "host/shell/kv_store.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

class KvStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("fenwa-kv-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string file_text(const std::string& name = "app_store.json") const {
    std::ifstream in(folder_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void write(const std::string& text) const { std::ofstream(folder_ / "app_store.json") << text; }
  fs::path key_file() const { return folder_ / "local" / "credential.key"; }

  fs::path folder_;
  std::unique_ptr<CredentialProtector> protector_ = nullptr;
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
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  const auto saved = nlohmann::json::parse(text);
  EXPECT_TRUE(is_protected_form(saved["developerToken"].get<std::string>()));
  EXPECT_EQ(saved["app_volume"], 0.5);
  struct stat info {};
  ASSERT_EQ(::stat(key_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  KvStores again(folder_, protector());
  again.load("app_store.json");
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
  saved["developerToken"] = "fenwa-protected:v1:aes-256-gcm:AAAA";
  write(saved.dump());
  KvStores stores(folder_, protector());
  stores.load("app_store.json");
  EXPECT_EQ(stores.entries("app_store.json"), nlohmann::json::array());
}

TEST_F(KvStoreTest, AKeyFileOthersCanReadIsRefusedAndNothingPlainIsWritten) {
  fs::create_directories(key_file().parent_path());
  std::ofstream(key_file()) << std::string(32, 'k');
  ::chmod(key_file().c_str(), 0644);
  KvStores stores(folder_, protector());
  stores.load("app_store.json");
  try {
    stores.set("app_store.json", "developerToken", "dev-SECRET");
    FAIL() << "set succeeded";
  } catch (const CommandError& error) {
    EXPECT_EQ(std::string(error.what()), "保护凭据失败: the key file is not private to the user");
  }
  stores.save("app_store.json");
  EXPECT_EQ(file_text().find("SECRET"), std::string::npos);
}

TEST_F(KvStoreTest, RefusesPathsOutsideTheFolderUnloadedStoresAndDamagedFiles) {
  KvStores stores(folder_, protector());
  for (const char* path : {"../app_store.json", "sub/app_store.json", "..", "", "/etc/passwd"}) {
    EXPECT_THROW(stores.load(path), CommandError) << path;
  }
  EXPECT_THROW(stores.entries("app_store.json"), CommandError);
  EXPECT_THROW(stores.set("app_store.json", "k", 1), CommandError);
  write("{ not json");
  EXPECT_THROW(stores.load("app_store.json"), CommandError);
  EXPECT_EQ(file_text(), "{ not json");  // left as it was
}

}  // namespace
}  // namespace fenwa
