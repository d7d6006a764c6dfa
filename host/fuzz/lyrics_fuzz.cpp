// libFuzzer target of the lyrics lookup's input handling: the input, split at
// its first line feed, is a title and an artist for the profile builder; the
// whole input is a search answer for both readers and a lyric for the decoder.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/commands/lyrics/cache.h"
#include "host/commands/lyrics/entities.h"
#include "host/commands/lyrics/matching.h"
#include "host/commands/lyrics/text.h"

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

  const nlohmann::json answer = nlohmann::json::parse(input, nullptr, false);
  if (!answer.is_discarded()) {
    for (SearchKind kind : {SearchKind::Quick, SearchKind::Desktop}) {
      const nlohmann::json* list = song_list(answer, kind);
      if (!list) continue;
      auto candidates = read_candidates(*list, kind);
      for (const LyricCandidate& candidate : candidates) check(!candidate.song_id.empty());
      const std::size_t read = candidates.size();
      check(accepted_in_order(profile, std::move(candidates), kind, 200.0).size() <= read);
    }
  }

  check(decode_entities(input).size() <= input.size());
  check(cache_file_name(input).find('/') == std::string::npos);
  return 0;
}
