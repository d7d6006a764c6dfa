#pragma once
// The seam between the media buttons' model (taskbar.h) and a platform's
// media controls: the thumbnail toolbar on Windows, an MPRIS player on Linux.
// Every call runs on the main thread; a backend reports presses through
// taskbar::press_button.
#include <memory>

#include "host/desktop/taskbar.h"

namespace fenwa::taskbar {

class MediaButtonsBackend {
 public:
  virtual ~MediaButtonsBackend() = default;
  // Makes what the buttons need (icons, the connection to the platform's
  // controls). False when that is not possible now; the next refresh tries
  // again.
  virtual bool prepare() = 0;
  // Shows the buttons for the first time, or again after the platform lost
  // them. False when they could not be shown; the next refresh adds again.
  virtual bool add_buttons(const ThumbButtons& buttons) = 0;
  // Changes the shown buttons in place.
  virtual void update_buttons(const ThumbButtons& buttons) = 0;
  // Shows the loaded song (after prepare succeeded); `seeked` when the report
  // moved the position of the same song.
  virtual void update_now_playing(const NowPlaying& song, bool seeked) = 0;
};

// The backend of the platform this host is built for.
std::unique_ptr<MediaButtonsBackend> make_platform_media_buttons();

}  // namespace fenwa::taskbar
