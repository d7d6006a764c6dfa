#include "host/commands/lyrics/cache.h"

#include <system_error>

#include "host/commands/lyrics/service.h"
#include "host/commands/lyrics/text.h"
#include "host/platform/atomic_file.h"
#include "host/platform/regular_file.h"
#include "host/platform/sha256.h"

namespace fenwa::lyrics {
namespace {

constexpr std::size_t kMaxNameBytes = 255;  // common to the usual file systems
constexpr std::size_t kKeptEncodingBytes = 150;
constexpr std::string_view kSuffix = ".lrc";

// Upper-case letters are escaped as well: "a" stays and "A" becomes "%41", so the two differ even
// where file names ignore case.
bool kept_as_is(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string cache_file_name(std::string_view track_id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string_view id = trim(track_id);
  std::string name;
  std::size_t whole_escapes = 0;  // length of the encoding up to kKeptEncodingBytes, never inside a "%XX"
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    if (kept_as_is(byte)) {
      name += c;
    } else {
      name += '%';
      name += kHex[byte >> 4];
      name += kHex[byte & 15];
    }
    // Remembers the last length that ends on a whole character or escape. For "a" and 90 escaped
    // bytes the encoding has 271 characters; 1 + 49 * 3 = 148 fits and 151 does not, so the cut is
    // at 148.
    if (name.size() <= kKeptEncodingBytes) whole_escapes = name.size();
  }
  if (name.size() + kSuffix.size() > kMaxNameBytes) {
    // The shortened name has at most 150 + 1 + 64 + 4 = 219 bytes, suffix included.
    name.resize(whole_escapes);
    name += '~';
    name += sha256_hex(id);
  }
  return name + std::string(kSuffix);
}

std::optional<std::string> earlier_cache_file_name(std::string_view track_id) {
  const std::string_view id = trim(track_id);
  // The length 11 is given because the list ends in a NUL, which a plain literal conversion would
  // drop. "_" is refused since the earlier "a_b" could also have come from "a:b".
  if (id.find_first_of(std::string_view("\"*/:<>?\\|_\0", 11)) != std::string_view::npos) return std::nullopt;
  if (id.size() + kSuffix.size() > kMaxNameBytes) return std::nullopt;
  return std::string(id) + std::string(kSuffix);
}

LyricCache::LyricCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path LyricCache::file_for(std::string_view track_id) const {
  return folder_ / cache_file_name(track_id);
}

std::optional<std::string> LyricCache::read(std::string_view track_id) const {
  // Blank or badly encoded text counts as no file, so a damaged entry leads to the earlier name or
  // a new lookup.
  const auto usable = [](std::optional<std::string> text) {
    if (text && (!is_valid_utf8(*text) || trim(*text).empty())) text.reset();
    return text;
  };
  if (auto text = usable(read_regular_file(file_for(track_id), kLyricAnswerLimit))) return text;
  if (auto earlier = earlier_cache_file_name(track_id)) {
    return usable(read_regular_file(folder_ / *earlier, kLyricAnswerLimit));
  }
  return std::nullopt;
}

void LyricCache::write(std::string_view track_id, std::string_view text) const {
  try {
    write_file_atomically(file_for(track_id), text);
  } catch (const std::system_error&) {
    // Not kept: the next lookup of this song asks the service again.
  }
}

}  // namespace fenwa::lyrics
