#pragma once
#include "host/command_table.h"

namespace fenwa {

// `fetch_qq_lyrics` (async): the time-synced lyrics of a song, from the lyric
// cache or found on the lyrics service; `fetch_lyrics_translation` (async):
// their translation, cached beside them, or null.
void add_lyrics_commands(CommandTable& table);

}  // namespace fenwa
