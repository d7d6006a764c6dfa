#pragma once
// The seam to the desktop's notifications (Linux: org.freedesktop.Notifications
// on the session bus, notifications_linux.cpp). Main thread only; every
// failure is silent (the next song tries again).
#include <filesystem>
#include <memory>
#include <string>

namespace fenwa::presence {

struct SongNotice {
  std::string title;
  std::string artist;
  std::filesystem::path artwork;  // a local image file, or empty
};

class NotificationBackend {
 public:
  virtual ~NotificationBackend() = default;
  // Shows `notice` in place of the one shown before, if any.
  virtual void show(const SongNotice& notice) = 0;
};

// The platform's notifications, or nullptr where it has none.
std::unique_ptr<NotificationBackend> make_platform_notifications();

}  // namespace fenwa::presence
