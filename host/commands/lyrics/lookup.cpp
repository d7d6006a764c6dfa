#include "host/commands/lyrics/lookup.h"

#include <optional>
#include <set>

#include "host/command_table.h"
#include "host/commands/lyrics/entities.h"
#include "host/commands/lyrics/service.h"
#include "host/commands/lyrics/text.h"
#include "host/json_reader.h"

namespace fenwa::lyrics {
namespace {

// The song ids already asked for in this lookup.
using Tried = std::set<std::string>;

// For callers that treat a bad body as no result; desktop_attempt reads its body itself because it
// reports the parser's message.
std::optional<Json> read_answer(const std::string& body) {
  try {
    return read_json(body);
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
}

// A string member's text trimmed and decoded; nothing when it is missing, not
// a string or blank.
std::optional<std::string> decoded_member(const Json& answer, const char* name) {
  auto member = answer.find(name);
  if (member == answer.end() || !member->is_string()) return std::nullopt;
  const std::string_view text = trim(member->get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  return decode_entities(text);
}

// The candidate's decoded texts, or nothing when the request fails, the body
// is not JSON or the `lyric` text is blank.
std::optional<FoundLyric> usable_lyric(HttpClient& client, const Settings& settings,
                                       const LyricCandidate& candidate) {
  HttpResponse response;
  try {
    response = lyric_request(client, settings, candidate.song_id);
  } catch (const HttpError&) {
    return std::nullopt;
  }
  const std::optional<Json> answer = read_answer(response.body);
  if (!answer || !answer->is_object()) return std::nullopt;
  std::optional<std::string> lyric = decoded_member(*answer, "lyric");
  if (!lyric) return std::nullopt;
  return FoundLyric{std::move(*lyric), decoded_member(*answer, "trans")};
}

// The first usable lyric among the attempt's first kCandidatesPerAttempt candidates.
std::optional<FoundLyric> first_usable(HttpClient& client, const Settings& settings,
                                       const std::vector<LyricCandidate>& candidates, Tried& tried) {
  std::size_t asked = 0;
  for (const LyricCandidate& candidate : candidates) {
    if (asked == kCandidatesPerAttempt) break;
    ++asked;
    if (!tried.insert(candidate.song_id).second) continue;
    if (auto lyric = usable_lyric(client, settings, candidate)) return lyric;
  }
  return std::nullopt;
}

// Attempts 1 and 2: any failure only moves the lookup on.
std::optional<FoundLyric> quick_attempt(HttpClient& client, const Settings& settings,
                                        const LyricMatchProfile& profile, std::string_view text, Tried& tried) {
  HttpResponse response;
  try {
    response = quick_search(client, settings, text);
  } catch (const HttpError&) {
    return std::nullopt;
  }
  const std::optional<Json> answer = read_answer(response.body);
  if (!answer) return std::nullopt;
  const Json* list = song_list(*answer, SearchKind::Quick);
  if (!list) return std::nullopt;
  return first_usable(client, settings,
                      accepted_in_order(profile, read_candidates(*list, SearchKind::Quick), SearchKind::Quick, {}),
                      tried);
}

// Attempt 3, the last: its failures end the lookup.
FoundLyric desktop_attempt(HttpClient& client, const Settings& settings, const LyricMatchProfile& profile,
                           RequestDuration duration, Tried& tried) {
  HttpResponse response;
  try {
    response = desktop_search(client, settings, profile.search_text);
  } catch (const HttpError& error) {
    throw CommandError(std::string("QQ 音乐搜索请求失败: ") + error.what());
  }
  Json answer;
  try {
    answer = read_json(response.body);
  } catch (const JsonReadError& error) {
    throw CommandError(std::string("解析 QQ 音乐搜索响应失败: ") + error.what());
  }
  const Json* list = song_list(answer, SearchKind::Desktop);
  if (!list) throw CommandError("QQ 音乐响应缺少曲目列表");
  if (list->empty()) throw CommandError("未在 QQ 音乐中匹配到对应歌曲");
  const auto accepted =
      accepted_in_order(profile, read_candidates(*list, SearchKind::Desktop), SearchKind::Desktop, duration);
  if (accepted.empty()) throw CommandError("未匹配到符合原版条件的合格候选曲目");
  if (auto lyric = first_usable(client, settings, accepted, tried)) return *lyric;
  throw CommandError("所选候选曲目暂无可用同步歌词");
}

}  // namespace

FoundLyric look_up_lyrics(HttpClient& client, const Settings& settings, const LyricMatchProfile& profile,
                          RequestDuration duration) {
  Tried tried;
  if (auto lyric = quick_attempt(client, settings, profile, profile.search_text, tried)) return *lyric;
  if (auto lyric = quick_attempt(client, settings, profile, profile.clean_title, tried)) return *lyric;
  return desktop_attempt(client, settings, profile, duration, tried);
}

}  // namespace fenwa::lyrics
