#pragma once
// One lookup on the lyrics service: the three search attempts in order, and
// the lyric request for each accepted candidate until one has usable lyrics.
#include <string>

#include "host/commands/http_client.h"
#include "host/commands/lyrics/matching.h"
#include "host/commands/lyrics/profile.h"
#include "host/config/settings.h"

namespace fenwa::lyrics {

// The decoded lyric text of the first usable candidate. The quick searches
// fail silently; the desktop search's failures throw CommandError with the
// texts the UI receives.
std::string look_up_lyrics(HttpClient& client, const Settings& settings, const LyricMatchProfile& profile,
                           RequestDuration duration);

}  // namespace fenwa::lyrics
