/*
 * Checks how songs found by a lyrics search are filtered and ranked against a requested title and
 * artist. The matching tests build a profile with build_profile, then either ask accepts about one
 * candidate at a time or give a whole list to accepted_in_order and compare the positions that
 * survive. The last test works a step earlier: song_list finds the array inside a JSON answer and
 * read_candidates turns its items into candidates. Both search kinds go through the same calls,
 * but differ in answer shape, in how missing singers count and in the use of durations.
 */
#include "host/commands/lyrics/matching.h"

#include <gtest/gtest.h>

namespace fenwa::lyrics {
namespace {

using json = fenwa::Json;

// The singer is one string, so an empty one gives a list holding "" rather than an empty list.
// That is also what read_candidates yields for a quick item without a text singer. The duration is
// fixed at 0, as this kind is matched without one.
LyricCandidate quick(const char* name, const char* singer, std::size_t position = 0) {
  return {"mid", name, {singer}, 0, position};
}
// Takes a real list of singers, which may be empty. Here an empty list is refused, while quick's
// single empty string is accepted as an unknown singer.
LyricCandidate desktop(const char* name, std::vector<std::string> singers, std::uint64_t duration,
                       std::size_t position = 0) {
  return {"mid", name, std::move(singers), duration, position};
}

TEST(LyricsMatching, AcceptsOnlyPlausiblyTheSameRecording) {
  struct Case {
    const char* title;
    const char* artist;
    LyricCandidate candidate;
    SearchKind kind;
    // Seconds. An empty value, zero and a negative number turn the length test off: the rows with
    // 0.0 and -5.0 accept a 200-second song that would otherwise be far outside the limit.
    RequestDuration duration;
    bool accepted;
  };
  const auto Q = SearchKind::Quick;
  const auto D = SearchKind::Desktop;
  // The length limit is inclusive: 205 against 230.0 is exactly 25 apart and passes, 200 against
  // 225.5 is 25.5 apart and fails. A candidate duration of 0 gets no exemption, so against 230.0
  // it is refused. A collective name such as 群星 fails alone but does no harm beside the requested
  // artist.
  const Case cases[] = {
      {"Song", "Artist", quick("Song", "Artist"), Q, {}, true},
      {"Song", "Artist", quick("song (2011 version)", "artist"), Q, {}, true},
      {"Song", "Artist", quick("Song Two", "Artist"), Q, {}, false},
      // Version words.
      {"Song", "Artist", quick("Song (DJ版)", "Artist"), Q, {}, false},
      {"Song (DJ版)", "Artist", quick("Song (DJ版)", "Artist"), Q, {}, true},
      {"Song", "Artist", quick("Song (Cover)", "Artist"), Q, {}, false},
      {"Song", "Artist", quick("Song 铃声", "Artist"), Q, {}, false},
      // Live, instrumental.
      {"Hello (Live)", "Adele", quick("Hello", "Adele"), Q, {}, false},
      {"Hello (Live)", "Adele", quick("Hello (Live)", "Adele"), Q, {}, true},
      {"Hello", "Adele", quick("Hello (现场)", "Adele"), Q, {}, false},
      {"Hello", "Adele", quick("Hello (伴奏)", "Adele"), Q, {}, false},
      {"Hello (Instrumental)", "Adele", quick("Hello (instrumental)", "Adele"), Q, {}, true},
      {"Hey Jude (Remastered 2015)", "The Beatles", quick("Hey Jude", "The Beatles"), Q, {}, true},
      // Artists.
      {"Song", "Artist A & Artist B", quick("Song", "Artist A"), Q, {}, true},
      {"Song", "Artist A", quick("Song", "Artist A / Artist B"), Q, {}, true},
      {"Song", "Artist", quick("Song", "Someone Else"), Q, {}, false},
      {"Song", "Artist", quick("Song", "群星"), Q, {}, false},
      {"Song", "Artist", quick("Song", "Various Artists"), Q, {}, false},
      {"Song", "Artist", quick("Song", "Artist (翻唱)"), Q, {}, false},
      {"Song", "Artist", quick("Song", ""), Q, {}, true},
      {"Song", "", quick("Song", "Anyone"), Q, {}, true},
      {"Song", "Artist", desktop("Song", {"群星", "Artist"}, 0), D, {}, true},
      {"Song", "Artist", desktop("Song", {"群星"}, 0), D, {}, false},
      {"Song", "Artist", desktop("Song", {}, 0), D, {}, false},
      {"Song", "Artist", desktop("Song", {"Other", "ARTIST"}, 0), D, {}, true},
      // Full Unicode lowercasing in the title and artist tests.
      {"Été", "Zoé", quick("ÉTÉ", "ZOÉ"), Q, {}, true},
      // The 25-second rule, desktop only.
      {"Song", "Artist", desktop("Song", {"Artist"}, 200), D, 230.0, false},
      {"Song", "Artist", desktop("Song", {"Artist"}, 205), D, 230.0, true},
      {"Song", "Artist", desktop("Song", {"Artist"}, 200), D, 225.0, true},
      {"Song", "Artist", desktop("Song", {"Artist"}, 200), D, 225.5, false},
      {"Song", "Artist", desktop("Song", {"Artist"}, 0), D, 230.0, false},
      {"Song", "Artist", desktop("Song", {"Artist"}, 200), D, {}, true},
      {"Song", "Artist", desktop("Song", {"Artist"}, 200), D, 0.0, true},
      {"Song", "Artist", desktop("Song", {"Artist"}, 200), D, -5.0, true},
  };
  for (const Case& c : cases) {
    const LyricMatchProfile profile = build_profile(c.title, c.artist);
    // The message shows just the first singer and needs the empty check, since one desktop row has
    // no singers at all.
    EXPECT_EQ(accepts(profile, c.candidate, c.kind, c.duration), c.accepted)
        << c.title << " / " << c.candidate.name << " / " << (c.candidate.singers.empty() ? "" : c.candidate.singers[0]);
  }
}

// The helpers above give their candidates the same song id, so the position is what tells them
// apart after sorting.
std::vector<std::size_t> positions(const std::vector<LyricCandidate>& candidates) {
  std::vector<std::size_t> result;
  for (const LyricCandidate& candidate : candidates) result.push_back(candidate.position);
  return result;
}

// "SONG" and " song " count as exact once case and outer spaces are ignored, so 1 and 4 lead. The
// acoustic and demo versions follow in their old order, and the cover (2) is dropped. The
// candidates have duration 0, so passing 200.0 also shows that the quick search ignores length.
TEST(LyricsMatching, QuickOrderPutsExactTitlesFirstAndKeepsTheRest) {
  const LyricMatchProfile profile = build_profile("Song", "Artist");
  auto ordered = accepted_in_order(profile,
                                   {quick("Song (Acoustic)", "Artist", 0), quick("SONG", "Artist", 1),
                                    quick("Song (Cover)", "Artist", 2), quick("Song (Demo)", "Artist", 3),
                                    quick(" song ", "Artist", 4)},
                                   SearchKind::Quick, 200.0);
  EXPECT_EQ(positions(ordered), (std::vector<std::size_t>{1, 4, 0, 3}));
}

TEST(LyricsMatching, DesktopOrderIsExactTitleThenNearestDurationThenPosition) {
  const LyricMatchProfile profile = build_profile("Song", "Artist");
  // Distances from 230 for positions 1 to 5 are 20, 1, 1, 70 and 25. So 2 and 3 tie and keep their
  // order, 1 and 5 follow, and 4 is dropped. Position 0 fits the duration exactly but still comes
  // last, because its title is not exact.
  const std::vector<LyricCandidate> answer{
      desktop("Song (Edit)", {"Artist"}, 230, 0), desktop("Song", {"Artist"}, 250, 1),
      desktop("Song", {"Artist"}, 231, 2),        desktop("song", {"Artist"}, 229, 3),
      desktop("Song", {"Artist"}, 300, 4),        desktop("Song", {"Artist"}, 205, 5)};
  EXPECT_EQ(positions(accepted_in_order(profile, answer, SearchKind::Desktop, 230.0)),
            (std::vector<std::size_t>{2, 3, 1, 5, 0}));
  // Without a duration every one passes and the service's order stays after the exact titles.
  EXPECT_EQ(positions(accepted_in_order(profile, answer, SearchKind::Desktop, {})),
            (std::vector<std::size_t>{1, 2, 3, 4, 5, 0}));
}

TEST(LyricsCandidates, ReadsBothAnswerShapesAndSkipsItemsWithoutATextMid) {
  const json quick_answer = json::parse(R"({"data":{"song":{"itemlist":[
      {"mid":"a","name":"N","singer":"S"}, {"mid":5,"name":"x"}, {"name":"no mid"}, {"mid":""}, "text",
      {"mid":"b","singer":["not text"]}]}}})");
  const json* list = song_list(quick_answer, SearchKind::Quick);
  ASSERT_NE(list, nullptr);
  auto quick_read = read_candidates(*list, SearchKind::Quick);
  ASSERT_EQ(quick_read.size(), 2u);
  EXPECT_EQ(quick_read[0].song_id, "a");
  EXPECT_EQ(quick_read[0].name, "N");
  EXPECT_EQ(quick_read[0].singers, std::vector<std::string>{"S"});
  EXPECT_EQ(quick_read[1].song_id, "b");
  // The position is the index in the service's array, with skipped items counted: "b" is the
  // second candidate read but the sixth item.
  EXPECT_EQ(quick_read[1].position, 5u);
  EXPECT_EQ(quick_read[1].name, "");
  EXPECT_EQ(quick_read[1].singers, std::vector<std::string>{""});

  const json desktop_answer = json::parse(R"({"req":{"data":{"body":{"song":{"list":[
      {"mid":"a","title":"T","interval":200,"singer":[{"name":"X"},{"id":1},{"name":2},"Z",{"name":"Y"}]},
      {"mid":"b","interval":-5,"singer":"not an array"}, {"mid":"c","interval":12.5}, {"mid":"d","interval":"200"}]}}}}})");
  list = song_list(desktop_answer, SearchKind::Desktop);
  ASSERT_NE(list, nullptr);
  auto desktop_read = read_candidates(*list, SearchKind::Desktop);
  ASSERT_EQ(desktop_read.size(), 4u);
  EXPECT_EQ(desktop_read[0].name, "T");
  // Singer entries without a text name are left out one by one; the rest of the song is kept.
  EXPECT_EQ(desktop_read[0].singers, (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(desktop_read[0].duration, 200u);
  // A negative, fractional or text interval reads as 0, and a singer value that is no array reads
  // as an empty list. Neither costs the song its place.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(desktop_read[i].duration, 0u);
    EXPECT_TRUE(desktop_read[i].singers.empty());
  }

  EXPECT_EQ(song_list(desktop_answer, SearchKind::Quick), nullptr);
  // A wrong shape at any depth must give null, not an exception: an object where the list belongs,
  // an array where an object belongs, or a root that is no object.
  for (const char* text : {R"({"data":{"song":{"itemlist":{}}}})", R"({"data":[{"song":1}]})", "[]", "3", "null"}) {
    EXPECT_EQ(song_list(json::parse(text), SearchKind::Quick), nullptr) << text;
  }
}

}  // namespace
}  // namespace fenwa::lyrics
