#pragma once
// Semantic versions as the update feed writes them: strict parsing and full
// precedence (major, minor, patch numerically; a pre-release is lower than the
// release and its identifiers compare by the semantic-version rules; build
// metadata breaks the last tie).
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenwa::updater {

struct Version {
  static constexpr std::size_t kMaxLength = 64;

  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // dot-separated identifiers after "+"

  // "MAJOR.MINOR.PATCH[-PRE][+BUILD]" and nothing else: no "v", no spaces, no
  // leading zeros in numbers, no empty identifiers, at most kMaxLength characters.
  static std::optional<Version> parse(std::string_view text);

  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }
};

}  // namespace fenwa::updater
