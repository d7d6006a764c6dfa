#pragma once
// Songs read out of the lyrics service's search answers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/json.h"

namespace fenwa::lyrics {

enum class SearchKind { Quick, Desktop };

struct LyricCandidate {
  std::string song_id;               // `mid`
  std::string name;
  std::vector<std::string> singers;  // quick search: exactly one text
  std::uint64_t duration = 0;        // seconds; desktop search only
  std::size_t position = 0;          // index in the answer's list, skipped items counted
};

// The answer's song list: the array at "/data/song/itemlist" (quick) or
// "/req/data/body/song/list" (desktop), or nothing when it is not there.
const Json* song_list(const Json& answer, SearchKind kind);

// The candidates of a song list; items without a non-empty text `mid` are skipped.
std::vector<LyricCandidate> read_candidates(const Json& list, SearchKind kind);

}  // namespace fenwa::lyrics
