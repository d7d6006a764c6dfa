/*
 * Checks what build_profile derives from a requested title and artist: the cleaned title, the
 * primary artist, the search text and the version flags. The first table covers titles that lose
 * their brackets or guest credits, the second covers titles marked live, remix or instrumental,
 * which keep their full wording. Rows are independent, since a new profile is built for each.
 */
#include "host/commands/lyrics/profile.h"

#include <gtest/gtest.h>

namespace fenwa::lyrics {
namespace {

TEST(LyricsProfile, CleansTitlesAndNamesThePrimaryArtist) {
  struct Case {
    const char* title;
    const char* artist;
    const char* clean_title;
    const char* primary;
    const char* search;
  };
  // The search text is the clean title, a space and the primary artist, with no trailing space
  // when the artist is empty. Guest marks are found in any case in titles, so "FEAT. Guest" is
  // cut, but only in lower case in artists: "A feat. B" gives "A", while "A Feat. B" stays whole.
  const Case cases[] = {
      {"Song Name (feat. Someone) [Explicit]", "Artist A & Artist B", "Song Name", "Artist A", "Song Name Artist A"},
      {"Song [Explicit] - FEAT. Guest", "A/B", "Song", "A", "Song A"},
      {"Song (Clean)(Explicit)[Clean]", "A, B", "Song", "A", "Song A"},
      {"Song Ft. Guest", "", "Song", "", "Song"},
      // "ft." is a plain substring: Gift. is cut too.
      {"The Gift. Of Love", "Band", "The Gi", "Band", "The Gi Band"},
      {"Hey Jude (Remastered 2015)", "The Beatles", "Hey Jude", "The Beatles", "Hey Jude The Beatles"},
      {"Song [Bonus Track]", "A feat. B", "Song", "A", "Song A"},
      {"Deluxe Song", "A Feat. B", "Deluxe Song", "A Feat. B", "Deluxe Song A Feat. B"},  // no bracket to cut at
      {"Song (Deluxe) [Bonus Track]", "A", "Song", "A", "Song A"},
      {"Song [DELUXE] (x)", "A", "Song [DELUXE]", "A", "Song [DELUXE] A"},  // the first "(" wins over "["
      // Full Unicode lowercasing: the Kelvin sign lowercases to "k".
      {"Song (Bonus Trac\u212A)", "A", "Song", "A", "Song A"},
  };
  for (const Case& c : cases) {
    const LyricMatchProfile profile = build_profile(c.title, c.artist);
    EXPECT_EQ(profile.clean_title, c.clean_title) << c.title;
    EXPECT_EQ(profile.primary_artist, c.primary) << c.title;
    EXPECT_EQ(profile.search_text, c.search) << c.title;
    // The full artist keeps the input uncut, even where the primary artist is just its first name.
    EXPECT_EQ(profile.full_artist, c.artist) << c.title;
  }
}

TEST(LyricsProfile, FlagsNameLiveRemixAndInstrumentalVersions) {
  struct Case {
    const char* title;
    bool live, remix, instrumental;
    const char* clean_title;
    const char* search;
  };
  // A version mark stops the cleaning, so "[Deluxe]" and "[Remastered]" survive here though the
  // first table cuts such brackets. Live and remix titles also get the word "Live" or "Remix" put
  // before the artist in the search text, even if the title already contains it. Instrumental
  // titles get no extra word.
  const Case cases[] = {
      {"Hello (Live)", true, false, false, "Hello (Live)", "Hello (Live) Live Adele"},
      {"Hello (LIVE at Wembley) [Remastered]", true, false, false, "Hello (LIVE at Wembley) [Remastered]",
       "Hello (LIVE at Wembley) [Remastered] Live Adele"},
      {"演唱会 现场版", true, false, false, "演唱会 现场版", "演唱会 现场版 Live Adele"},
      {"Hello (Club Remix) [Deluxe]", false, true, false, "Hello (Club Remix) [Deluxe]",
       "Hello (Club Remix) [Deluxe] Remix Adele"},
      {"Hello 混音", false, true, false, "Hello 混音", "Hello 混音 Remix Adele"},
      {"Hello (Instrumental)", false, false, true, "Hello (Instrumental)", "Hello (Instrumental) Adele"},
      {"Hello (伴奏)", false, false, true, "Hello (伴奏)", "Hello (伴奏) Adele"},
      {"Hello 纯音乐", false, false, true, "Hello 纯音乐", "Hello 纯音乐 Adele"},
      {"Hello", false, false, false, "Hello", "Hello Adele"},
  };
  for (const Case& c : cases) {
    const LyricMatchProfile profile = build_profile(c.title, "Adele");
    EXPECT_EQ(profile.live, c.live) << c.title;
    EXPECT_EQ(profile.remix, c.remix) << c.title;
    EXPECT_EQ(profile.instrumental, c.instrumental) << c.title;
    EXPECT_EQ(profile.clean_title, c.clean_title) << c.title;
    EXPECT_EQ(profile.search_text, c.search) << c.title;
  }
}

}  // namespace
}  // namespace fenwa::lyrics
