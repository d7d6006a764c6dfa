#pragma once
// The desktop's sound settings, opened for the open_sound_settings command.

namespace fenwa {

// The error text when the system has no sound settings program; the UI shows
// its own words for it in the user's language.
inline constexpr const char* kNoSoundSettingsText = "no sound settings application is installed";

// Opens the system's sound settings without waiting for them (Linux: the
// running desktop's panel, the other desktops' panels, then pavucontrol).
// Throws PlatformError with kNoSoundSettingsText when none is installed, with
// the system's error text when one cannot be started.
void open_sound_settings();

}  // namespace fenwa
