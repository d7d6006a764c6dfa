/*
 * Reads a file whole through one descriptor, so that type and size are checked on the same file
 * that is then read, and yields nothing when the open, a check or a read fails.
 */
#include "host/shell/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fenwa {

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer before fstat can reject it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= max_bytes) {
    text.emplace(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (true) {
      if (filled == text->size()) {
        if (filled >= max_bytes + 1) {  // grew past the limit meanwhile
          text.reset();
          break;
        }
        // The one byte past the limit is how growth shows: with max_bytes 10, a file of 10 gets a
        // buffer of 11 and passes if the next read returns 0.
        text->resize(std::min(text->size() + 4096, max_bytes + 1));
      }
      const ssize_t n = ::read(fd, text->data() + filled, text->size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        text.reset();
        break;
      }
      if (n == 0) {
        text->resize(filled);
        break;
      }
      filled += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return text;
}

}  // namespace fenwa
