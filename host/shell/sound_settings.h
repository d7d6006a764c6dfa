#pragma once
// The desktop's sound settings, opened for the open_sound_settings command.

namespace fenwa {

// Opens the system's sound settings without waiting for them. Throws
// CommandError with the system's error text when they cannot be opened.
void open_sound_settings();

}  // namespace fenwa
