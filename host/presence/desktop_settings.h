#pragma once
// The desktop-presence settings, desktop.json in the roaming config folder:
// song notifications (on until turned off).
#include <optional>

#include "host/json.h"

namespace fenwa::presence {

struct DesktopSettings {
  bool notifications = true;
};

// The stored settings; the defaults for a missing or damaged file.
DesktopSettings read_desktop_settings();
// Replaces the file. Throws std::system_error.
void write_desktop_settings(const DesktopSettings& settings);

Json to_json(const DesktopSettings& settings);
// `settings` with the keys `changes` holds (camelCase, each of its type) applied.
DesktopSettings with_changes(DesktopSettings settings, const Json& changes);

}  // namespace fenwa::presence
