/*
 * Builds the three HTTP requests of a lookup and hands back the client's response unexamined. The
 * quick search and the lyric request are GETs on lyrics_base with query parameters, while the
 * desktop search posts a JSON body to lyrics_api_base. The paths begin with "/", so the base
 * addresses must not end with one.
 */
#include "host/commands/lyrics/service.h"

#include <nlohmann/json.hpp>

#include <string>

#include "host/json.h"

namespace fenwa::lyrics {
namespace {

// The service's web site, named in the Referer headers.
constexpr char kSiteRoot[] = "https://y.qq.com/";
constexpr char kPlayerPage[] = "https://y.qq.com/portal/player.html";

}  // namespace

HttpResponse quick_search(HttpClient& client, const Settings& settings, std::string_view text) {
  return client.get(settings.lyrics_base + "/splcloud/fcgi-bin/smartbox_new.fcg",
                    {{"key", std::string(text)}, {"format", "json"}}, {{"Referer", kSiteRoot}}, kSearchAnswerLimit);
}

HttpResponse desktop_search(HttpClient& client, const Settings& settings, std::string_view text) {
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
  // each level here is an object, not an array. The query asks for the first page of 10 results.
  const nlohmann::json body = {
      {"comm", {{"ct", "19"}, {"cv", "1859"}, {"uin", "0"}}},
      {"req",
       {{"method", "DoSearchForQQMusicDesktop"},
        {"module", "music.search.SearchCgiService"},
        {"param",
         {{"grp", 1}, {"num_per_page", 10}, {"page_num", 1}, {"query", std::string(text)}, {"search_type", 0}}}}},
  };
  return client.post(settings.lyrics_api_base + "/cgi-bin/musicu.fcg", json_text(body),
                     {{"Referer", kSiteRoot}, {"Content-Type", "application/json"}}, kSearchAnswerLimit);
}

HttpResponse lyric_request(HttpClient& client, const Settings& settings, std::string_view song_id) {
  return client.get(settings.lyrics_base + "/lyric/fcgi-bin/fcg_query_lyric_new.fcg",
                    {{"songmid", std::string(song_id)}, {"format", "json"}, {"nobase64", "1"}},
                    {{"Referer", kPlayerPage}}, kLyricAnswerLimit);
}

}  // namespace fenwa::lyrics
