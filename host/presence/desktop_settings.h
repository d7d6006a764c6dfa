#pragma once
// The desktop-presence settings, desktop.json in the roaming config folder:
// song notifications (on until turned off), presence in a chat client (off
// until turned on, with the user's own client identifier), and the window's
// close button hiding it into the tray (off until turned on).
#include <optional>
#include <string>

#include "host/json.h"

namespace fenwa::presence {

struct DesktopSettings {
  bool notifications = true;
  bool chat_presence = false;
  std::string chat_client_id;  // digits, from the chat service's developer portal; empty: none
  bool close_to_tray = false;
};

// The stored settings; the defaults for a missing or damaged file.
DesktopSettings read_desktop_settings();
// Replaces the file. Throws std::system_error.
void write_desktop_settings(const DesktopSettings& settings);

Json to_json(const DesktopSettings& settings);
// Whether `text` can be a client identifier: up to 32 digits (empty: none).
bool is_client_id(const std::string& text);
// `settings` with the keys `changes` holds (camelCase, each of its type) applied.
DesktopSettings with_changes(DesktopSettings settings, const Json& changes);

}  // namespace fenwa::presence
