#pragma once
// A private D-Bus session bus for one test: its own dbus-daemon, with
// DBUS_SESSION_BUS_ADDRESS pointing at it for the life of the object.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fenwa::testing {

// Sets an environment variable (or removes it, for nullptr) for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SessionBus {
 public:
  // Starts the daemon; check started() (a gtest assertion failure says why not).
  // What the bus starts on demand (a keyring daemon, say) gets a home of the
  // bus's own, removed with it, so nothing lands in the user's.
  SessionBus() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fenwa-bus-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      ADD_FAILURE() << "cannot make the bus's home";
      return;
    }
    home_ = pattern;
    std::filesystem::create_directory(home_ / "runtime");
    std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    g_subprocess_launcher_setenv(launcher, "HOME", home_.c_str(), TRUE);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      g_subprocess_launcher_unsetenv(launcher, name);
    }
    g_subprocess_launcher_setenv(launcher, "XDG_RUNTIME_DIR", (home_ / "runtime").c_str(), TRUE);
    GError* error = nullptr;
    daemon_ = g_subprocess_launcher_spawn(launcher, &error, "dbus-daemon", "--session", "--nofork",
                                          "--print-address=1", nullptr);
    g_object_unref(launcher);
    if (!daemon_) {
      ADD_FAILURE() << "cannot start dbus-daemon: " << error->message;
      g_error_free(error);
      return;
    }
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
    char* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
    g_object_unref(out);
    if (!line) {
      ADD_FAILURE() << "the bus daemon printed no address";
      return;
    }
    address_ = line;
    g_free(line);
    env_.emplace("DBUS_SESSION_BUS_ADDRESS", address_.c_str());
  }
  ~SessionBus() {
    env_.reset();
    if (daemon_) {
      // SIGTERM, not SIGKILL: the daemon then removes its socket.
      g_subprocess_send_signal(daemon_, SIGTERM);
      g_subprocess_wait(daemon_, nullptr, nullptr);
      g_object_unref(daemon_);
    }
    if (!home_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(home_, ignored);
    }
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool started() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

  // A new client connection to this bus (the caller unrefs it), or nullptr.
  GDBusConnection* connect() const {
    return g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }

 private:
  std::filesystem::path home_;
  GSubprocess* daemon_ = nullptr;
  std::string address_;
  std::optional<ScopedEnv> env_;
};

}  // namespace fenwa::testing
