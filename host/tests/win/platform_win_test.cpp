// The Win32 pieces of the platform seam, run under Wine by the Windows suite.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "host/platform/atomic_file.h"
#include "host/platform/credential_protector.h"
#include "host/platform/deep_link_handler.h"
#include "host/platform/executable.h"
#include "host/platform/paths.h"
#include "host/platform/regular_file.h"
#include "host/platform/sha256.h"
#include "host/platform/win/wide_text_win.h"
#include "host/tests/temp_profile.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

// Runs the platform layer against the real Windows calls: profile folders, sealed credentials,
// file writing and reading, the deep link command in the registry, and hashing. The file tests
// share the Folder fixture, so each one starts in a fresh temporary profile. The deep link test
// instead writes to the current user's registry, and so it unregisters the handler both before its
// first check and at its end.
TEST(KnownFolders, DataAndConfigFollowTheLocalAndRoamingFolders) {
  testing::TempProfile profile;
  EXPECT_EQ(paths::local_data_dir(), profile.data_dir());
  EXPECT_EQ(paths::roaming_config_dir(), profile.config_dir());
}

TEST(Dpapi, RoundTripsBoundToItsScope) {
  const auto protector = make_user_credential_protector({}, false);
  const std::string sealed = protector->protect("app_store.json/token", "sécret value");
  EXPECT_TRUE(is_protected_form(sealed));
  EXPECT_EQ(sealed.find("sécret"), std::string::npos);
  EXPECT_EQ(protector->unprotect("app_store.json/token", sealed), "sécret value");
  // An empty secret is a value like any other: it seals and opens again as an empty string,
  // without an exception.
  EXPECT_EQ(protector->unprotect("s", protector->protect("s", "")), "");

  std::string damaged = sealed;
  // Swapping the last character for another hex digit ('0' becomes '1', anything else '0') surely
  // changes the text but keeps it valid hex, so the refusal has to come from opening the blob and
  // not from parsing it.
  damaged.back() = damaged.back() == '0' ? '1' : '0';
  const struct {
    const char* name;
    std::string scope;
    std::string form;
  } refused[] = {
      {"another scope", "app_store.json/other", sealed},
      {"a damaged blob", "app_store.json/token", damaged},
      {"no hex", "app_store.json/token", "fenwa-protected:v1:dpapi:zz"},
      {"another method", "app_store.json/token", "fenwa-protected:v1:aes-256-gcm:00"},
  };
  for (const auto& c : refused) {
    EXPECT_THROW(protector->unprotect(c.scope, c.form), std::runtime_error) << c.name;
  }
}

struct Folder : ::testing::Test {
  testing::TempProfile profile;
  // Declared after `profile` because its initialiser reads profile.root(). Nothing here creates
  // "nested": the tests that write first rely on write_file_atomically to make the folder.
  fs::path file = profile.root() / "nested" / "state.json";
};

TEST_F(Folder, AtomicWriteCreatesReplacesAndLeavesNoTemporaryFile) {
  write_file_atomically(file, "first");
  // The path now exists, so this second write takes the replacing route, and its 100000 bytes must
  // fully supplant the five of "first".
  write_file_atomically(file, std::string(100000, 'x'));
  EXPECT_EQ(read_regular_file(file, 1 << 20), std::string(100000, 'x'));
  // Counts the folder's entries: 1 means state.json alone, with no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
  // A replacement of a file held open by a reader without delete sharing fails and keeps the old content.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(write_file_atomically(file, "lost"), std::system_error);
  CloseHandle(held);
  EXPECT_EQ(read_regular_file(file, 1 << 20), std::string(100000, 'x'));
  // A failed replacement has to clean up after itself too, or each refused write would leave a
  // file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(Folder, StaleTemporaryFilesAreRemovedFreshOnesSpared) {
  fs::create_directories(file.parent_path());
  // A temporary file is known by the target's name, ".tmp-" and six characters. "short" has five,
  // so `other` must not be taken for one.
  const fs::path stale = file.string() + ".tmp-Ab12Cd", fresh = file.string() + ".tmp-Zz99yy",
                 other = file.string() + ".tmp-short";
  for (const auto& path : {stale, fresh, other}) std::ofstream(path) << "partial";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  // Made as old as `stale`, so that only its name can spare it; `fresh` has the right name and is
  // spared by its age alone.
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  EXPECT_EQ(remove_stale_temporary_files(file.parent_path()), 1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(Folder, OnlyRegularFilesWithinTheLimitAreRead) {
  write_file_atomically(file, "0123456789");
  EXPECT_EQ(read_regular_file(file, 10), "0123456789");
  // The limit is inclusive: ten bytes pass a limit of 10, and with 9 the result is nullopt, not
  // the first nine bytes.
  EXPECT_EQ(read_regular_file(file, 9), std::nullopt);
  EXPECT_EQ(read_regular_file(file.parent_path(), 1 << 20), std::nullopt);
  EXPECT_EQ(read_regular_file(file.parent_path() / "missing", 1 << 20), std::nullopt);
}

// The handler is the running executable (here the test program) under HKCU.
TEST(DeepLinkHandler, RegisterUnregisterAndIsRegistered) {
  const std::wstring key = L"Software\\Classes\\fenwa\\shell\\open\\command";
  const std::wstring own = running_executable().native();
  auto set_command = [&](const std::wstring& command) {
    // The size is in bytes and includes the closing null, hence one more unit than the text. A
    // failed ASSERT here leaves only the lambda, not the test.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  };
  unregister_deep_link_handler();
  EXPECT_FALSE(is_deep_link_handler_registered());
  ASSERT_TRUE(register_deep_link_handler());
  ASSERT_TRUE(register_deep_link_handler());  // again: no change
  EXPECT_TRUE(is_deep_link_handler_registered());
  wchar_t command[1024];
  // RegGetValueW takes the buffer's size in bytes, not characters, and overwrites it with the size
  // of the data.
  DWORD bytes = sizeof command;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, command, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(command), L"\"" + own + L"\" \"%1\"");

  // Windows paths ignore case, so a command that differs from the running executable only in case
  // still counts as registered.
  std::wstring upper = own;
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  const struct {
    std::wstring command;
    bool registered;
  } cases[] = {{L"\"" + upper + L"\" \"%1\"", true},
               {L"\"C:\\Other\\fenwa.exe\" \"%1\"", false},
               {L"\"" + own + L"\"", false}};
  for (const auto& c : cases) {
    set_command(c.command);
    EXPECT_EQ(is_deep_link_handler_registered(), c.registered) << win::to_utf8(c.command);
  }
  unregister_deep_link_handler();
  unregister_deep_link_handler();  // again: nothing to remove
  EXPECT_FALSE(is_deep_link_handler_registered());
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace fenwa
