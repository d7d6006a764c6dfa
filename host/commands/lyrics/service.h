#pragma once
// The requests of the lyrics service: the quick search, the desktop search
// and the lyric request. Each throws HttpError when it cannot be sent or its
// answer does not arrive; the status code of an answer is not judged.
#include <cstddef>
#include <string_view>

#include "host/platform/http_client.h"
#include "host/config/settings.h"

namespace fenwa::lyrics {

// The User-Agent of every request of a lookup.
inline constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
    "Safari/537.36";

// Caps on the answers' bodies: a larger answer fails its request (HttpError).
inline constexpr std::size_t kSearchAnswerLimit = 2u << 20;
inline constexpr std::size_t kLyricAnswerLimit = 1u << 20;

HttpResponse quick_search(HttpClient& client, const Settings& settings, std::string_view text);
HttpResponse desktop_search(HttpClient& client, const Settings& settings, std::string_view text);
HttpResponse lyric_request(HttpClient& client, const Settings& settings, std::string_view song_id);

}  // namespace fenwa::lyrics
