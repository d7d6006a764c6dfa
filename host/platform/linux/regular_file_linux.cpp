/*
 * Reads a regular file of at most max_bytes whole, and reports a missing, unsuitable, oversized or
 * unreadable one by status. The file is opened first and examined through its descriptor, so the
 * checks concern the file that is read.
 */
#include "host/platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fenwa {

RegularFileRead read_bounded_file(const std::filesystem::path& path, std::size_t max_bytes) {
  using Status = RegularFileRead::Status;
  // O_NONBLOCK keeps a FIFO from holding up the open; O_NOFOLLOW refuses a link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return {Status::missing, {}};
    // ELOOP: the last component is a link; ENXIO: a socket or a FIFO without a writer.
    if (errno == ELOOP || errno == ENXIO || errno == ENODEV) return {Status::not_regular, {}};
    return {Status::unreadable, {}};
  }
  RegularFileRead file{Status::read, {}};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    file.status = Status::unreadable;
  } else if (!S_ISREG(info.st_mode)) {
    file.status = Status::not_regular;
  } else if (static_cast<std::size_t>(info.st_size) > max_bytes) {
    file.status = Status::too_large;
  } else {
    std::string& text = file.text;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (true) {
      // The size from fstat is only a first guess, so a full buffer grows until read returns 0.
      // With a limit of 100, a 100-byte file gets one spare byte that stays unfilled; a 101st byte
      // would fill it and mean too_large.
      if (filled == text.size()) {
        if (filled >= max_bytes + 1) {  // grew past the limit meanwhile
          file.status = Status::too_large;
          break;
        }
        text.resize(std::min(text.size() + 4096, max_bytes + 1));
      }
      const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        file.status = Status::unreadable;
        break;
      }
      if (n == 0) {
        text.resize(filled);
        break;
      }
      filled += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  // A partial text is never handed out.
  if (file.status != Status::read) file.text.clear();
  return file;
}

}  // namespace fenwa
