#include "host/commands/lyrics/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/commands/lyrics/text.h"
#include "host/shell/atomic_file.h"

namespace fenwa::lyrics {
namespace {

// The whole of a regular file, or nothing when it cannot be read.
std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    text.emplace(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (true) {
      if (filled == text->size()) text->resize(text->size() + 4096);  // the file grew meanwhile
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

}  // namespace

std::string cache_file_name(std::string_view track_id) {
  std::string name(trim(track_id));
  for (char& c : name) {
    switch (c) {
      case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|': case '\0':
        c = '_';
        break;
      default:
        break;
    }
  }
  return name + ".lrc";
}

LyricCache::LyricCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path LyricCache::file_for(std::string_view track_id) const {
  return folder_ / cache_file_name(track_id);
}

std::optional<std::string> LyricCache::read(std::string_view track_id) const {
  std::optional<std::string> text = read_regular_file(file_for(track_id));
  if (!text || !is_valid_utf8(*text) || trim(*text).empty()) return std::nullopt;
  return text;
}

void LyricCache::write(std::string_view track_id, std::string_view text) const {
  try {
    write_file_atomically(file_for(track_id), text);
  } catch (const std::system_error&) {
    // Not kept: the next lookup of this song asks the service again.
  }
}

}  // namespace fenwa::lyrics
