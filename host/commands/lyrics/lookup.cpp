#include "host/commands/lyrics/lookup.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "host/command_table.h"
#include "host/commands/lyrics/entities.h"
#include "host/commands/lyrics/service.h"
#include "host/commands/lyrics/text.h"

namespace fenwa::lyrics {
namespace {

using Json = nlohmann::json;

// The candidate's decoded lyric, or nothing when the request fails, the body
// is not JSON or the `lyric` text is blank.
std::optional<std::string> usable_lyric(HttpClient& client, const Settings& settings,
                                        const LyricCandidate& candidate) {
  HttpResponse response;
  try {
    response = lyric_request(client, settings, candidate.song_id);
  } catch (const HttpError&) {
    return std::nullopt;
  }
  const Json answer = Json::parse(response.body, nullptr, false);
  if (answer.is_discarded()) return std::nullopt;
  auto lyric = answer.is_object() ? answer.find("lyric") : answer.end();
  if (lyric == answer.end() || !lyric->is_string()) return std::nullopt;
  const std::string_view text = trim(lyric->get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  return decode_entities(text);
}

std::optional<std::string> first_usable(HttpClient& client, const Settings& settings,
                                        const std::vector<LyricCandidate>& candidates) {
  for (const LyricCandidate& candidate : candidates) {
    if (auto lyric = usable_lyric(client, settings, candidate)) return lyric;
  }
  return std::nullopt;
}

// Attempts 1 and 2: any failure only moves the lookup on.
std::optional<std::string> quick_attempt(HttpClient& client, const Settings& settings,
                                         const LyricMatchProfile& profile, std::string_view text) {
  HttpResponse response;
  try {
    response = quick_search(client, settings, text);
  } catch (const HttpError&) {
    return std::nullopt;
  }
  const Json answer = Json::parse(response.body, nullptr, false);
  if (answer.is_discarded()) return std::nullopt;
  const Json* list = song_list(answer, SearchKind::Quick);
  if (!list) return std::nullopt;
  return first_usable(client, settings,
                      accepted_in_order(profile, read_candidates(*list, SearchKind::Quick), SearchKind::Quick, {}));
}

// Attempt 3, the last: its failures end the lookup.
std::string desktop_attempt(HttpClient& client, const Settings& settings, const LyricMatchProfile& profile,
                            RequestDuration duration) {
  HttpResponse response;
  try {
    response = desktop_search(client, settings, profile.search_text);
  } catch (const HttpError& error) {
    throw CommandError(std::string("QQ 音乐搜索请求失败: ") + error.what());
  }
  Json answer;
  try {
    answer = Json::parse(response.body);
  } catch (const Json::parse_error& error) {
    throw CommandError(std::string("解析 QQ 音乐搜索响应失败: ") + error.what());
  }
  const Json* list = song_list(answer, SearchKind::Desktop);
  if (!list) throw CommandError("QQ 音乐响应缺少曲目列表");
  if (list->empty()) throw CommandError("未在 QQ 音乐中匹配到对应歌曲");
  const auto accepted =
      accepted_in_order(profile, read_candidates(*list, SearchKind::Desktop), SearchKind::Desktop, duration);
  if (accepted.empty()) throw CommandError("未匹配到符合原版条件的合格候选曲目");
  if (auto lyric = first_usable(client, settings, accepted)) return *lyric;
  throw CommandError("所选候选曲目暂无可用同步歌词");
}

}  // namespace

std::string look_up_lyrics(HttpClient& client, const Settings& settings, const LyricMatchProfile& profile,
                           RequestDuration duration) {
  if (auto lyric = quick_attempt(client, settings, profile, profile.search_text)) return *lyric;
  if (auto lyric = quick_attempt(client, settings, profile, profile.clean_title)) return *lyric;
  return desktop_attempt(client, settings, profile, duration);
}

}  // namespace fenwa::lyrics
