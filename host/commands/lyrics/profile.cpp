/*
 * Turns a request's title and artist into the profile that matching compares with and the query
 * text the searches use. The live, remix and instrumental flags are read from the untouched title
 * first, because cleaning needs two of them and may cut away the words they rest on. The query is
 * then joined from the cleaned parts.
 */
#include "host/commands/lyrics/profile.h"

#include "host/commands/lyrics/text.h"

namespace fenwa::lyrics {
namespace {

// `marker` must not be empty: an empty one is found again at the same place and the loop would not
// end.
void remove_all(std::string& text, std::string_view marker) {
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    text.erase(at, marker.size());
  }
}

// Cuts at the first `marker` in any letter case, then drops the run of
// "(", "[", " " and "-" that the cut leaves at the end.
void cut_at_credit(std::string& text, std::string_view marker) {
  const std::size_t at = find_ignoring_ascii_case(text, marker);
  if (at == std::string::npos) return;
  text.erase(at);
  const std::size_t keep = text.find_last_not_of("([ -");
  // "Song (feat. X)" is cut to "Song (" and then to "Song"; a text made up of nothing but those
  // characters becomes empty.
  text.erase(keep == std::string::npos ? 0 : keep + 1);
}

std::string clean_title(std::string_view title, bool live, bool remix) {
  std::string text(title);
  for (std::string_view marker : {"[Explicit]", "(Explicit)", "[Clean]", "(Clean)"}) remove_all(text, marker);
  cut_at_credit(text, "feat.");
  cut_at_credit(text, "ft.");
  const std::string lower = lowercase(text);
  const bool edition = contains(lower, "remaster") || contains(lower, "deluxe") || contains(lower, "bonus track");
  // "Song (Remastered 2011)" loses its bracket. Live and remix titles keep theirs, since the
  // bracket may be what names that version.
  if (edition && !live && !remix) {
    std::size_t bracket = text.find('(');
    if (bracket == std::string::npos) bracket = text.find('[');
    if (bracket != std::string::npos) text.erase(bracket);
  }
  return std::string(trim(text));
}

// Each cut works on what the previous one left, so "A & B, C" gives "A".
std::string primary_artist(std::string_view artist) {
  std::string_view part = before(artist, "/");
  part = before(part, "&");
  part = before(part, ",");
  part = before(part, "feat.");
  return std::string(trim(part));
}

}  // namespace

LyricMatchProfile build_profile(std::string_view title, std::string_view artist) {
  LyricMatchProfile profile;
  const std::string lower = lowercase(title);
  profile.live = contains(lower, "live") || contains(title, "现场");
  profile.remix = contains(lower, "remix") || contains(title, "混音");
  profile.instrumental = contains(lower, "instrumental") || contains(title, "伴奏") || contains(title, "纯音乐");
  profile.clean_title = clean_title(title, profile.live, profile.remix);
  profile.full_artist = std::string(artist);
  profile.primary_artist = primary_artist(artist);
  const char* joint = profile.live ? " Live " : profile.remix ? " Remix " : " ";
  // A live "Song" by "A" gives "Song Live A", and live wins over remix. Trimming drops the space
  // left by an empty artist.
  profile.search_text = std::string(trim(profile.clean_title + joint + profile.primary_artist));
  return profile;
}

}  // namespace fenwa::lyrics
