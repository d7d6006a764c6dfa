#include "host/commands/lyrics/command.h"

#include <exception>
#include <optional>
#include <string>

#include "host/app_state.h"
#include "host/platform/http_client.h"
#include "host/commands/lyrics/cache.h"
#include "host/commands/lyrics/lookup.h"
#include "host/commands/lyrics/service.h"
#include "host/commands/lyrics/text.h"
#include "host/platform/paths.h"

namespace fenwa {
namespace {

using lyrics::RequestDuration;

struct LyricsRequest {
  std::string track_id;  // all three trimmed
  std::string title;
  std::string artist;
  RequestDuration duration;
};

// Sees no null, as the parameter is optional and checked_args handles null before any check.
ArgCheck number() {
  return [](const Json& value) {
    return value.is_number() ? std::string() : "invalid type: " + arg::describe(value) + ", expected a number";
  };
}

// get_ref throws on anything but a string; the arg::string() checks of the command have to run
// first.
std::string trimmed(const Json& text) { return std::string(lyrics::trim(text.get_ref<const std::string&>())); }

LyricsRequest checked_request(const Json& args) {
  LyricsRequest request;
  request.track_id = trimmed(args.at("trackId"));
  // Tested after trimming, so an id of blanks is refused like an empty one. The title is treated
  // the same way, while an empty artist is accepted.
  if (request.track_id.empty()) throw CommandError("曲目唯一标识不能为空");
  request.title = trimmed(args.at("title"));
  if (request.title.empty()) throw CommandError("歌曲名不能为空");
  request.artist = trimmed(args.at("artist"));
  // The key is present even when the caller left it out, because checked_args then stores null;
  // the duration keeps its default in that case.
  if (const Json& duration = args.at("duration"); duration.is_number()) request.duration = duration.get<double>();
  return request;
}

lyrics::LyricCache open_cache() {
  std::filesystem::path data;
  try {
    data = paths::local_data_dir();
  } catch (const std::exception& error) {
    throw CommandError(std::string("获取应用数据目录失败: ") + error.what());
  }
  return lyrics::LyricCache(data / "lyrics");
}

// Blocking: the lookup on the service and the cache write.
std::string look_up_and_keep(const Settings& settings, const LyricsRequest& request,
                             const lyrics::LyricCache& cache) {
  // Optional so that construction can sit inside the try block while the client lives on after it;
  // HttpClient cannot be copied or moved out.
  std::optional<HttpClient> client;
  try {
    HttpClient::Options options{lyrics::kUserAgent};
    options.connect_timeout = lyrics::kConnectTimeLimit;
    // One point in time for the whole lookup: searches and lyric requests share it, and each
    // request gets at most what the earlier ones left over.
    options.deadline = std::chrono::steady_clock::now() + lyrics::kLookupTimeLimit;
    client.emplace(options);
  } catch (const HttpError& error) {
    throw CommandError(std::string("初始化网络客户端失败: ") + error.what());
  }
  const std::string lyric = lyrics::look_up_lyrics(*client, settings, lyrics::build_profile(request.title, request.artist),
                                                   request.duration);
  // Reached only with a lyric in hand, as a failed lookup throws; a failure is therefore not
  // cached. A failed write does not cost the user the answer.
  cache.write(request.track_id, lyric);
  return lyric;
}

}  // namespace

void add_lyrics_commands(CommandTable& table) {
  table.add({"fetch_qq_lyrics",
             Runs::Async,
             {{"trackId", arg::string()}, {"title", arg::string()}, {"artist", arg::string()},
              {"duration", number(), true}},
             [](const Json& args, CallContext& context) -> Json {
               // The arguments are checked before the data folder is touched, so bad input is
               // reported first.
               const LyricsRequest request = checked_request(args);
               const lyrics::LyricCache cache = open_cache();
               // A cached text is served as it was stored: it was decoded before
               // it was written, and decoding it again could change it.
               if (auto stored = cache.read(request.track_id)) return *stored;
               return look_up_and_keep(context.app.settings, request, cache);
             }});
}

}  // namespace fenwa
