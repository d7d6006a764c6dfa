#pragma once
// The lyric cache: one UTF-8 file per song in the `lyrics` folder, holding
// exactly the text the lookup answered. No index, no expiry.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fenwa::lyrics {

// The trimmed track id with each of " * / : < > ? \ | (and NUL) replaced by
// "_", followed by ".lrc".
std::string cache_file_name(std::string_view track_id);

class LyricCache {
 public:
  // The folder is made by the first write.
  explicit LyricCache(std::filesystem::path folder);

  std::filesystem::path file_for(std::string_view track_id) const;
  // The stored text when the file reads as UTF-8 and is not blank.
  std::optional<std::string> read(std::string_view track_id) const;
  // Replaces the file atomically, so a reader sees the old text or the new
  // one, never part of it. Failures are ignored: the next lookup asks again.
  void write(std::string_view track_id, std::string_view text) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace fenwa::lyrics
