/*
 * Decides which search candidates pass as the requested recording and puts those into trial order.
 * Both entry points lowercase the profile once and share one chain of checks: recording type,
 * version words, singer, title and, for the desktop search, duration. Ordering comes after
 * filtering: quick results keep the order they arrived in except that exact titles move to the
 * front, while desktop results are sorted by title, duration distance and position.
 */
#include "host/commands/lyrics/matching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <tuple>

#include "host/commands/lyrics/text.h"

namespace fenwa::lyrics {
namespace {

// A candidate naming one of these, when the clean title does not, is a different version.
constexpr std::array<std::string_view, 15> kVersionWords{
    "cover", "翻唱", "dj", "片段", "高潮版", "剪辑", "副歌", "铃声", "变速", "降调", "升调", "网络版", "慢速", "抖音", "粗糙"};

// In seconds and inclusive: for a request of 200, a candidate of 225 passes and one of 226 is
// refused.
constexpr double kDurationTolerance = 25.0;

// Lowercase texts of the profile, compared against every candidate.
struct LoweredProfile {
  std::string title;
  std::string artist;
  std::string primary;
  explicit LoweredProfile(const LyricMatchProfile& profile)
      : title(lowercase(profile.clean_title)),
        artist(lowercase(profile.full_artist)),
        primary(lowercase(profile.primary_artist)) {}
};

bool names_instrumental(std::string_view name, std::string_view lower) {
  return contains(lower, "instrumental") || contains(name, "伴奏") || contains(name, "纯音乐");
}

bool names_live(std::string_view name, std::string_view lower) {
  return contains(lower, "live") || contains(name, "现场");
}

bool is_not_an_artist(std::string_view singer) {
  return contains(singer, "翻唱") || contains(singer, "cover") || singer == "群星" || singer == "various artists";
}

// Containment is tested both ways, so "a" matches "a/b" and the reverse. An empty text is
// contained in any text, so a request without an artist matches whatever singer gets this far.
bool singer_matches(std::string_view singer, const LoweredProfile& profile) {
  return contains(profile.artist, singer) || contains(singer, profile.artist) || contains(profile.primary, singer) ||
         contains(singer, profile.primary);
}

// One matching singer is enough. A candidate with no singers, or with nothing but markers, fails
// even when the request names no artist.
bool artist_agrees(const LyricCandidate& candidate, const LoweredProfile& profile) {
  bool matched = false;
  for (const std::string& singer : candidate.singers) {
    const std::string lower = lowercase(singer);
    if (is_not_an_artist(lower)) continue;
    matched = matched || singer_matches(lower, profile);
  }
  return matched;
}

bool has_duration(RequestDuration duration) { return duration && *duration > 0; }

// Dereferences `duration`, so callers test has_duration first.
double distance(const LyricCandidate& candidate, RequestDuration duration) {
  return std::fabs(static_cast<double>(candidate.duration) - *duration);
}

bool accepts_lowered(const LyricMatchProfile& profile, const LoweredProfile& lowered,
                     const LyricCandidate& candidate, SearchKind kind, RequestDuration duration) {
  const std::string_view name = candidate.name;
  const std::string lower = lowercase(name);
  // The flags must be equal, not merely present: a studio request refuses live candidates just as
  // a live request refuses studio ones.
  if (names_instrumental(name, lower) != profile.instrumental) return false;
  if (names_live(name, lower) != profile.live) return false;
  for (std::string_view word : kVersionWords) {
    if (contains(lower, word) && !contains(lowered.title, word)) return false;
  }
  // A quick-search candidate has one singer text: a marker there fails as no match does.
  if (!artist_agrees(candidate, lowered)) return false;
  // "Song (Live) [HD]" is compared as "song". The whole name is compared too, so a clean title
  // that keeps its own brackets, such as "Song (Part 2)", can still match.
  const std::string bare = lowercase(trim(before(before(name, "("), "[")));
  if (bare != lowered.title && lower != lowered.title) return false;
  if (kind == SearchKind::Desktop && has_duration(duration) && distance(candidate, duration) > kDurationTolerance) {
    return false;
  }
  return true;
}

}  // namespace

bool accepts(const LyricMatchProfile& profile, const LyricCandidate& candidate, SearchKind kind,
             RequestDuration duration) {
  return accepts_lowered(profile, LoweredProfile(profile), candidate, kind, duration);
}

std::vector<LyricCandidate> accepted_in_order(const LyricMatchProfile& profile,
                                              std::vector<LyricCandidate> candidates, SearchKind kind,
                                              RequestDuration duration) {
  const LoweredProfile lowered(profile);
  std::erase_if(candidates, [&](const LyricCandidate& candidate) {
    return !accepts_lowered(profile, lowered, candidate, kind, duration);
  });
  auto exact_title = [&](const LyricCandidate& candidate) {
    return equals_ignoring_ascii_case(trim(candidate.name), profile.clean_title);
  };
  if (kind == SearchKind::Quick) {
    std::stable_partition(candidates.begin(), candidates.end(), exact_title);
    return candidates;
  }
  const bool by_distance = has_duration(duration);
  auto key = [&](const LyricCandidate& candidate) {
    // false sorts before true, so exact titles lead. For a request of 200, exact titles at 203 and
    // 210 come in that order, both ahead of an inexact one at 200. Without a duration the constant
    // 0.0 leaves the decision to the position.
    return std::make_tuple(!exact_title(candidate), by_distance ? distance(candidate, duration) : 0.0,
                           candidate.position);
  };
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const LyricCandidate& a, const LyricCandidate& b) { return key(a) < key(b); });
  return candidates;
}

}  // namespace fenwa::lyrics
