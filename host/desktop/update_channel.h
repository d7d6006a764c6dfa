#pragma once
// This platform's channel on the update feed: the feed base's default ends in
// it, and the host's own check reads "releases.<channel>.json" under the base.
namespace fenwa::updater {

#ifdef _WIN32
inline constexpr char kChannel[] = "win";
#else
inline constexpr char kChannel[] = "linux";
#endif

}  // namespace fenwa::updater
