#pragma once
// Reading a file that someone else may have replaced with something hostile
// (config.json, the key-value store files, the lyric cache, key files): the
// last path component is never followed when it is a link, opening never
// blocks (a FIFO or device in its place), and only a regular file of at most
// `max_bytes` is read. One implementation per platform.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace fenwa {

struct RegularFileRead {
  enum class Status {
    read,         // `text` holds the whole file
    missing,      // nothing at the path
    not_regular,  // a link, folder, FIFO, device or socket
    too_large,    // more than `max_bytes`
    unreadable,   // present but cannot be read (permissions, an I/O error)
  };
  Status status;
  std::string text;
};

RegularFileRead read_bounded_file(const std::filesystem::path& path, std::size_t max_bytes);

// The whole file, or nothing when it is missing, not a regular file, a link,
// larger than `max_bytes` or unreadable.
inline std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  RegularFileRead file = read_bounded_file(path, max_bytes);
  if (file.status != RegularFileRead::Status::read) return std::nullopt;
  return std::move(file.text);
}

}  // namespace fenwa
