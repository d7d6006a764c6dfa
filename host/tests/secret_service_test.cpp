// Credential protection through the Secret Service: a private session bus
// with its own keyring daemon (gnome-keyring, unlocked with a throw-away
// password) keeping its files in the test's temporary folder.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "host/platform/credential_protector.h"
#include "host/tests/session_bus.h"
#include "host/tests/temp_profile.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

// Runs the credential protector against a keyring daemon on a private bus and checks where a
// secret ends up. SetUp goes from bus to client to daemon and waits for the daemon's bus name,
// since a protector used earlier could find no service. protect then returns one of two forms: a
// short marker when the keyring holds the value, or sealed text when the key file serves. The
// tests reach the second form by stopping the daemon or by locking its collection.
constexpr char kScope[] = "app_store.json:musicUserToken";

// Asks the bus, not the service, because a call to the service's name could make the bus start
// one. A failed call or a timeout counts as not owned, so the waiting loop simply asks again.
bool name_has_owner(GDBusConnection* client, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(client, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SecretServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.started());
    client_ = bus_.connect();
    ASSERT_TRUE(client_);
    const fs::path runtime = profile_.root() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    // The input pipe carries the password; the output is discarded.
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    // These go to the child alone and keep its files inside the profile's folder.
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "HOME", profile_.root().c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_DATA_HOME", keyring_home().c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
    GError* error = nullptr;
    // --foreground keeps the daemon as the direct child, so the later signal and wait reach it and
    // not a parent that has already left.
    keyring_ = g_subprocess_launcher_spawn(launcher, &error, "gnome-keyring-daemon", "--foreground",
                                           "--components=secrets", "--unlock", nullptr);
    g_object_unref(launcher);
    ASSERT_TRUE(keyring_) << "gnome-keyring (dev/install-deps.sh installs it): " << error->message;
    // The login keyring's password, read up to the end of input.
    GOutputStream* password = g_subprocess_get_stdin_pipe(keyring_);
    // Four bytes, with no newline or closing zero, which would count as part of the password.
    // Closing the pipe gives the end of input the daemon waits for.
    g_output_stream_write_all(password, "test", 4, nullptr, nullptr, nullptr);
    g_output_stream_close(password, nullptr, nullptr);

    // Spawning returns before the daemon is on the bus, so the name is polled every 50 ms for up
    // to 10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!name_has_owner(client_, "org.freedesktop.secrets")) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the keyring daemon did not take its bus name";
      g_usleep(50'000);
    }
  }

  // gtest calls this even when an ASSERT ended SetUp early, so either pointer may still be null.
  void TearDown() override {
    stop_keyring();
    if (client_) {
      g_dbus_connection_close_sync(client_, nullptr, nullptr);
      g_object_unref(client_);
    }
  }

  // Can run twice, from a test and again from TearDown: g_clear_object empties the pointer, so the
  // second call returns at once. It waits for the exit, so the daemon is gone when it returns.
  void stop_keyring() {
    if (!keyring_) return;
    // SIGTERM: the daemon then removes its control folder.
    g_subprocess_send_signal(keyring_, SIGTERM);
    g_subprocess_wait(keyring_, nullptr, nullptr);
    g_clear_object(&keyring_);
  }

  // Locks the login collection, as a keyring is after a login without its password.
  void lock_default_collection() {
    // Lock takes a list of collections. The comma before the closing bracket makes the text a
    // tuple of one, the form D-Bus arguments need.
    GVariant* reply = g_dbus_connection_call_sync(
        client_, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
        g_variant_new_parsed("([objectpath '/org/freedesktop/secrets/collection/login'],)"), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    ASSERT_TRUE(reply) << "the keyring did not lock its collection";
    g_variant_unref(reply);
  }

  // Takes the keyring's prompter name on the bus and counts the calls that
  // reach it, each one a question the keyring would put to the user.
  void count_prompts() {
    GVariant* reply = g_dbus_connection_call_sync(
        client_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.gnome.keyring.SystemPrompter", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, nullptr);
    ASSERT_TRUE(reply);
    g_variant_unref(reply);
    g_dbus_connection_add_filter(
        client_,
        [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer prompts) -> GDBusMessage* {
          if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            ++*static_cast<std::atomic<int>*>(prompts);
          }
          // Handing the message back lets it go on as usual; nullptr would swallow it.
          return message;
        },
        &prompts_, nullptr);
  }

  fs::path keyring_home() const { return profile_.root() / "keyring-data"; }
  fs::path key_file() const { return profile_.data_dir() / "credential.key"; }

  // Declared before the bus and so destroyed after it: the folder outlives the bus.
  testing::TempProfile profile_;
  testing::SessionBus bus_;
  GDBusConnection* client_ = nullptr;
  GSubprocess* keyring_ = nullptr;
  // Atomic because GDBus runs the filter on its worker thread while the test reads the count.
  std::atomic<int> prompts_{0};
};

TEST_F(SecretServiceTest, KeepsCredentialsInTheKeyringAndFallsBackToTheKeyFileWhenItStops) {
  auto protector = make_user_credential_protector(key_file(), true);
  const std::string form = protector->protect(kScope, "user-SECRET");
  // The marker holds neither the value nor the scope; the value itself is in the keyring.
  EXPECT_EQ(form, "fenwa-protected:v1:secret-service");
  EXPECT_FALSE(fs::exists(key_file())) << "no key file while the Secret Service answers";

  // The next start reads the value back under its own scope only.
  auto next_start = make_user_credential_protector(key_file(), true);
  EXPECT_EQ(next_start->unprotect(kScope, form), "user-SECRET");
  // The same marker under another scope must fail, which shows that the scope selects the entry.
  EXPECT_THROW(next_start->unprotect("app_store.json:developerToken", form), std::runtime_error);
  for (const auto& entry : fs::directory_iterator(keyring_home() / "keyrings")) {
    EXPECT_EQ(file_text(entry.path()).find("user-SECRET"), std::string::npos) << entry.path();
  }

  stop_keyring();
  try {
    // The key file cannot help here, as the marker has no sealed value in it, so this has to
    // throw.
    next_start->unprotect(kScope, form);
    ADD_FAILURE() << "a value kept by a Secret Service that is gone cannot be read";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos) << error.what();
  }
  // The same object that has just failed now seals with the key file, so the choice is not fixed
  // at its creation.
  const std::string sealed = next_start->protect(kScope, "user-SECRET");
  // rfind from position 0 tests for a prefix; the sealed part after it is not compared.
  EXPECT_EQ(sealed.rfind("fenwa-protected:v1:aes-256-gcm:", 0), 0u) << sealed;
  EXPECT_TRUE(fs::exists(key_file()));
  EXPECT_EQ(next_start->unprotect(kScope, sealed), "user-SECRET");
}

TEST_F(SecretServiceTest, ALockedKeyringIsNotAskedToOpenTheKeyFileServesInstead) {
  lock_default_collection();
  // Must come before the protector is used, or an early prompt would go uncounted.
  count_prompts();
  auto protector = make_user_credential_protector(key_file(), true);
  const std::string sealed = protector->protect(kScope, "user-SECRET");
  EXPECT_EQ(sealed.rfind("fenwa-protected:v1:aes-256-gcm:", 0), 0u) << sealed;
  EXPECT_EQ(protector->unprotect(kScope, sealed), "user-SECRET");
  EXPECT_EQ(prompts_.load(), 0) << "the keyring asked the user while the window waited";
}

}  // namespace
}  // namespace fenwa
