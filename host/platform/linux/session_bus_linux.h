#pragma once
// The user's session bus, for the pieces that talk to the desktop over D-Bus
// (the MPRIS player, the notifications, the tray icon).
#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fenwa {

// DBUS_SESSION_BUS_ADDRESS, else the bus socket of XDG_RUNTIME_DIR, else nothing.
inline std::optional<std::string> session_bus_address() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  if (const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR"); runtime_dir && *runtime_dir) {
    const std::filesystem::path socket = std::filesystem::path(runtime_dir) / "bus";
    std::error_code error;
    if (std::filesystem::is_socket(socket, error)) return "unix:path=" + socket.string();
  }
  return std::nullopt;
}

// A new connection of our own to the session bus (the caller unrefs it), or nullptr.
inline GDBusConnection* connect_session_bus() {
  const auto address = session_bus_address();
  if (!address) return nullptr;
  return g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

}  // namespace fenwa
