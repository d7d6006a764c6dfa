/*
 * Replaces a file's content so that its path holds either the old bytes or the new ones, even
 * after a crash. The content goes to a new file in the same folder, is flushed and closed, and is
 * then renamed over the target; last, the folder is flushed. A failure up to the rename deletes
 * the temporary file, leaves the target as it was and throws std::system_error.
 */
#include "host/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace fenwa {
namespace {

[[noreturn]] void fail(const std::string& what, int error) {
  throw std::system_error(error, std::generic_category(), what);
}

// Makes the rename itself durable: flushes the folder's entry list.
int sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace

void write_file_atomically(const std::filesystem::path& file, std::string_view content) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) throw std::system_error(ec, file.parent_path().string());

  // Beside the target, because rename cannot cross file systems.
  std::string pattern = file.string() + std::string(kTemporarySuffix) + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) fail(file.string(), errno);
  const std::string temporary(name.data());

  std::size_t written = 0;
  int error = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, or a crash could leave the target's name on missing data.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    fail(file.string(), error);
  }
  // The new content is already in place here; this failure means only that the rename may not
  // outlast a crash.
  if (const int sync_error = sync_folder(file.parent_path()); sync_error) fail(file.parent_path().string(), sync_error);
}

}  // namespace fenwa
