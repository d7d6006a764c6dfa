#pragma once
// The lyric cache: one UTF-8 file per song in the `lyrics` folder, holding
// exactly the text the lookup answered, and beside it one per song for the
// lyric's translation. No index, no expiry.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fenwa::lyrics {

// What a cache file holds: a song's lyric or the lyric's translation.
enum class CachedText { Lyric, Translation };

// The file name of a song's lyric: the trimmed track id with every byte but
// a-z, 0-9, "-", "." and "_" written as "%XX" (upper-case hex), then ".lrc";
// its translation's ends in ".trans" instead, which no lyric's name (now or
// under the earlier names) ends in. Distinct ids get distinct names, also on
// file systems that ignore letter case. A name that would be too long for a
// file system keeps the first part of the encoding and adds "~" and the id's
// SHA-256 in hex ("~" never occurs in an encoding).
std::string cache_file_name(std::string_view track_id, CachedText text = CachedText::Lyric);
// The name earlier versions used (the trimmed id with each of " * / : < > ? \ |
// and NUL replaced by "_", then ".lrc"), when only this id can have written
// it: the id holds none of those characters and no "_", and the name fits.
std::optional<std::string> earlier_cache_file_name(std::string_view track_id);

class LyricCache {
 public:
  // The folder is made by the first write.
  explicit LyricCache(std::filesystem::path folder, CachedText text = CachedText::Lyric);

  std::filesystem::path file_for(std::string_view track_id) const;
  // The stored text when the file (or, for a lyric, the one under the earlier
  // name) is a regular file, not a link, no larger than a lyric answer can be,
  // reads as UTF-8 and is not blank.
  std::optional<std::string> read(std::string_view track_id) const;
  // Replaces the file atomically, so a reader sees the old text or the new
  // one, never part of it. Failures are ignored: the next lookup asks again.
  void write(std::string_view track_id, std::string_view text) const;

 private:
  std::filesystem::path folder_;
  CachedText text_;
};

}  // namespace fenwa::lyrics
