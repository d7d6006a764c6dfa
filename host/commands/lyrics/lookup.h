#pragma once
// One lookup on the lyrics service: the three search attempts in order, and
// the lyric request for each accepted candidate until one has usable lyrics.
#include <chrono>
#include <cstddef>
#include <string>

#include "host/platform/http_client.h"
#include "host/commands/lyrics/matching.h"
#include "host/commands/lyrics/profile.h"
#include "host/config/settings.h"

namespace fenwa::lyrics {

// Bounds of one lookup: the accepted candidates of each search attempt that
// are tried (the first ones in trial order), the time for the whole lookup,
// all its attempts and requests together (the client's deadline), and the
// time to connect, so a dead service fails the lookup fast.
inline constexpr std::size_t kCandidatesPerAttempt = 10;
inline constexpr std::chrono::seconds kLookupTimeLimit{10};
inline constexpr std::chrono::seconds kConnectTimeLimit{4};

// The decoded lyric text of the first usable candidate; a candidate already
// tried by an earlier attempt is not asked again. The quick searches fail silently; the desktop search's failures throw CommandError with the
// texts the UI receives.
std::string look_up_lyrics(HttpClient& client, const Settings& settings, const LyricMatchProfile& profile,
                           RequestDuration duration);

}  // namespace fenwa::lyrics
