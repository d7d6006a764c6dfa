#pragma once
// A private D-Bus session bus for one test: its own dbus-daemon, with
// DBUS_SESSION_BUS_ADDRESS pointing at it for the life of the object.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Runs this thread's main context until `done` or `limit` has passed; false then.
inline bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// A service of the test's own on `bus`: the first interface of `xml` at
// `path` under the well-known `name`, its calls handled by `vtable` with
// `self`. Calls it holds (hold) are answered with an error when it goes.
class BusService {
 public:
  BusService(const SessionBus& bus, const char* xml, const char* path, const char* name,
             const GDBusInterfaceVTable& vtable, gpointer self)
      : connection_(bus.connect()), node_(g_dbus_node_info_new_for_xml(xml, nullptr)) {
    object_ = g_dbus_connection_register_object(connection_, path, node_->interfaces[0], &vtable, self, nullptr, nullptr);
    name_ = g_bus_own_name_on_connection(
        connection_, name, G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer owned) { *static_cast<bool*>(owned) = true; }, nullptr, &owned_,
        nullptr);
    EXPECT_TRUE(iterate_until([this] { return owned_; })) << name;
  }
  ~BusService() {
    for (GDBusMethodInvocation* invocation : held_) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.test.Gone", "gone");
    }
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(connection_, object_);
    g_dbus_node_info_unref(node_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  GDBusConnection* connection() const { return connection_; }
  // Leaves the call unanswered while the service lives.
  void hold(GDBusMethodInvocation* invocation) { held_.push_back(invocation); }

 private:
  GDBusConnection* connection_;
  GDBusNodeInfo* node_;
  guint object_ = 0;
  guint name_ = 0;
  bool owned_ = false;
  std::vector<GDBusMethodInvocation*> held_;
};

}  // namespace fenwa::testing
