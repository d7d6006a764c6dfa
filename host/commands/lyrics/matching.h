#pragma once
// Which search candidates are plausibly the requested recording, and in
// which order they are tried.
#include <optional>
#include <vector>

#include "host/commands/lyrics/candidates.h"
#include "host/commands/lyrics/profile.h"

namespace fenwa::lyrics {

// The request's duration in seconds; only a duration above 0 takes part.
using RequestDuration = std::optional<double>;

bool accepts(const LyricMatchProfile& profile, const LyricCandidate& candidate, SearchKind kind,
             RequestDuration duration);

// The accepted candidates in trial order.
std::vector<LyricCandidate> accepted_in_order(const LyricMatchProfile& profile,
                                              std::vector<LyricCandidate> candidates, SearchKind kind,
                                              RequestDuration duration);

}  // namespace fenwa::lyrics
