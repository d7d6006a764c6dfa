/*
 * Turns a search answer into candidate records, passing over missing or wrongly typed members
 * instead of failing. song_list walks down to the song array and returns a pointer into the
 * answer, which has to outlive it; read_candidates copies what it needs out of that array. The
 * search kind decides the path and the member names.
 */
#include "host/commands/lyrics/candidates.h"

namespace fenwa::lyrics {
namespace {

std::string text_member(const Json& item, const char* key) {
  auto found = item.find(key);
  return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> desktop_singers(const Json& item) {
  std::vector<std::string> singers;
  auto list = item.find("singer");
  if (list == item.end() || !list->is_array()) return singers;
  for (const Json& singer : *list) {
    if (!singer.is_object()) continue;
    auto name = singer.find("name");
    if (name != singer.end() && name->is_string()) singers.push_back(name->get<std::string>());
  }
  return singers;
}

// Gives 0 for whatever is not a whole number of zero or more, so 0 also means unknown: 215 stays
// 215, while -1, 215.5 and "215" give 0.
std::uint64_t desktop_duration(const Json& item) {
  auto interval = item.find("interval");
  if (interval == item.end()) return 0;
  if (interval->is_number_unsigned()) return interval->get<std::uint64_t>();
  if (interval->is_number_integer() && interval->get<std::int64_t>() >= 0) return interval->get<std::uint64_t>();
  return 0;
}

}  // namespace

const Json* song_list(const Json& answer, SearchKind kind) {
  static const std::vector<const char*> kQuick{"data", "song", "itemlist"};
  static const std::vector<const char*> kDesktop{"req", "data", "body", "song", "list"};
  const Json* value = &answer;
  for (const char* key : kind == SearchKind::Quick ? kQuick : kDesktop) {
    // Each step may meet another type than expected, so it is tested before the lookup; a broken
    // path ends in null, not in an exception.
    if (!value->is_object()) return nullptr;
    auto found = value->find(key);
    if (found == value->end()) return nullptr;
    value = &*found;
  }
  return value->is_array() ? value : nullptr;
}

std::vector<LyricCandidate> read_candidates(const Json& list, SearchKind kind) {
  std::vector<LyricCandidate> candidates;
  // The position counts skipped items too: in a list of a number followed by a song, the song gets
  // position 1.
  for (std::size_t position = 0; position < list.size(); ++position) {
    const Json& item = list[position];
    if (!item.is_object()) continue;
    std::string song_id = text_member(item, "mid");
    if (song_id.empty()) continue;
    LyricCandidate candidate{std::move(song_id), {}, {}, 0, position};
    if (kind == SearchKind::Quick) {
      candidate.name = text_member(item, "name");
      // Added even when empty, so a quick candidate has one singer entry in every case.
      candidate.singers.push_back(text_member(item, "singer"));
    } else {
      candidate.name = text_member(item, "title");
      candidate.singers = desktop_singers(item);
      candidate.duration = desktop_duration(item);
    }
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

}  // namespace fenwa::lyrics
