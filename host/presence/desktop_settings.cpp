/*
 * Reads and writes the settings as a small JSON file. with_changes serves both loading, where it
 * is applied to the defaults, and later edits, where it is applied to the current values. Reading
 * falls back to the defaults on damaged JSON, while a failed write is left to the caller.
 */
#include "host/presence/desktop_settings.h"

#include <algorithm>

#include "host/json_reader.h"
#include "host/platform/atomic_file.h"
#include "host/platform/paths.h"
#include "host/platform/regular_file.h"

namespace fenwa::presence {
namespace {

constexpr std::size_t kMaxFileSize = 16 * 1024;

std::filesystem::path settings_file() { return paths::roaming_config_dir() / "desktop.json"; }

}  // namespace

// Works on its own copy. A key that is absent or of the wrong type leaves the earlier value in
// place, so one bad entry does not discard the others.
DesktopSettings with_changes(DesktopSettings settings, const Json& changes) {
  if (!changes.is_object()) return settings;
  if (const auto found = changes.find("notifications"); found != changes.end() && found->is_boolean()) {
    settings.notifications = found->get<bool>();
  }
  if (const auto found = changes.find("chatPresence"); found != changes.end() && found->is_boolean()) {
    settings.chat_presence = found->get<bool>();
  }
  // An identifier that is_client_id refuses is skipped like a wrong type; an empty one passes and
  // clears the stored value.
  if (const auto found = changes.find("chatClientId"); found != changes.end() && found->is_string() &&
      is_client_id(found->get<std::string>())) {
    settings.chat_client_id = found->get<std::string>();
  }
  return settings;
}

DesktopSettings read_desktop_settings() {
  const std::optional<std::string> text = read_regular_file(settings_file(), kMaxFileSize);
  if (!text) return {};
  try {
    return with_changes({}, read_json(*text));
  } catch (const JsonReadError&) {
    return {};
  }
}

void write_desktop_settings(const DesktopSettings& settings) {
  write_file_atomically(settings_file(), json_text(to_json(settings), 2));
}

Json to_json(const DesktopSettings& settings) {
  return {{"notifications", settings.notifications},
          {"chatPresence", settings.chat_presence},
          {"chatClientId", settings.chat_client_id}};
}

bool is_client_id(const std::string& text) {
  // all_of is true for an empty text, which is how "no identifier" is accepted.
  return text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace fenwa::presence
