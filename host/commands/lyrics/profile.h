#pragma once
// The match profile of one lookup: what the song's title and artist say about
// the recording to look for on the lyrics service.
#include <string>
#include <string_view>

namespace fenwa::lyrics {

struct LyricMatchProfile {
  std::string clean_title;     // title without edition markers
  std::string full_artist;     // the trimmed artist text, possibly empty
  std::string primary_artist;  // the first artist named in it
  std::string search_text;     // the query sent to the searches
  bool live = false;
  bool remix = false;
  bool instrumental = false;
};

// From the trimmed title and the trimmed artist of the request.
LyricMatchProfile build_profile(std::string_view title, std::string_view artist);

}  // namespace fenwa::lyrics
