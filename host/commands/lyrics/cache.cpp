#include "host/commands/lyrics/cache.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "host/commands/lyrics/text.h"

namespace fenwa::lyrics {
namespace {

// ".<random>.tmp": a name of its own for each write, so concurrent writers never share one.
std::string unique_suffix() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string suffix(".");
  suffix.append(std::to_string(generator())).append(".tmp");
  return suffix;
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

LyricCache::LyricCache(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
}

std::filesystem::path LyricCache::file_for(std::string_view track_id) const {
  return folder_ / cache_file_name(track_id);
}

std::optional<std::string> LyricCache::read(std::string_view track_id) const {
  const std::filesystem::path path = file_for(track_id);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad() || !is_valid_utf8(text) || trim(text).empty()) return std::nullopt;
  return text;
}

void LyricCache::write(std::string_view track_id, std::string_view text) const {
  const std::filesystem::path path = file_for(track_id);
  std::filesystem::path temporary = path;
  temporary += unique_suffix();
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
}

}  // namespace fenwa::lyrics
