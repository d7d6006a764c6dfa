// libFuzzer target of the lyrics lookup's input handling: the input, split at
// its first line feed, is a title and an artist for the profile builder; the
// whole input is a search answer for both readers (through the host's JSON
// reader, as the lookup reads it) and a lyric for the decoder and the cache's
// file naming.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/commands/lyrics/cache.h"
#include "host/commands/lyrics/entities.h"
#include "host/commands/lyrics/matching.h"
#include "host/commands/lyrics/text.h"
#include "host/json_reader.h"

namespace {

using namespace fenwa::lyrics;

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view title = trim(input.substr(0, split));
  const std::string_view artist = split == std::string_view::npos ? std::string_view() : trim(input.substr(split + 1));

  const LyricMatchProfile profile = build_profile(title, artist);
  check(trim(profile.clean_title) == profile.clean_title);
  check(trim(profile.search_text) == profile.search_text);
  check(profile.clean_title.size() <= title.size());

  std::optional<fenwa::Json> answer;
  try {
    answer = fenwa::read_json(input);
  } catch (const fenwa::JsonReadError&) {
  }
  if (answer) {
    for (SearchKind kind : {SearchKind::Quick, SearchKind::Desktop}) {
      const fenwa::Json* list = song_list(*answer, kind);
      if (!list) continue;
      auto candidates = read_candidates(*list, kind);
      for (const LyricCandidate& candidate : candidates) check(!candidate.song_id.empty());
      const std::size_t read = candidates.size();
      check(accepted_in_order(profile, std::move(candidates), kind, 200.0).size() <= read);
    }
  }

  check(decode_entities(input).size() <= input.size());
  const std::string name = cache_file_name(input);
  check(name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name.size() <= 255);
  if (auto earlier = earlier_cache_file_name(input)) check(earlier->find('/') == std::string::npos);
  return 0;
}
