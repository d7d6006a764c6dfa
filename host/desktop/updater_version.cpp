/*
 * Parses version text into numbers and identifier lists, and orders the results. Parsing peels the
 * text from the right: build metadata first, then the pre-release, then exactly three numbers; a
 * part that breaks the rules makes the whole parse return nothing. Comparison goes the other way,
 * from the major number down to build metadata, and stops at the first difference. Numeric
 * identifiers stay text throughout, so their length cannot overflow an integer.
 */
#include "host/desktop/updater_version.h"

#include <algorithm>
#include <charconv>

namespace fenwa::updater {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
  });
}

bool leading_zero(std::string_view digits) { return digits.size() > 1 && digits[0] == '0'; }

// Refuses values beyond 64 bits: 18446744073709551615 is accepted, one more makes from_chars
// report an error. "0" passes, "01" does not.
std::optional<std::uint64_t> number(std::string_view text) {
  if (!all_digits(text) || leading_zero(text)) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Keeps empty parts, so "1..2" gives "1", "" and "2", and empty text gives one empty part. The
// callers refuse those. The parts are views into the argument's characters and must not outlive
// them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Identifiers of a pre-release (numeric ones without leading zeros) or of
// build metadata (any digits allowed).
std::optional<std::vector<std::string>> identifiers(std::string_view text, bool numeric_without_leading_zero) {
  std::vector<std::string> parts;
  for (std::string_view part : split(text, '.')) {
    if (!identifier_chars(part)) return std::nullopt;
    if (numeric_without_leading_zero && all_digits(part) && leading_zero(part)) return std::nullopt;
    // Copies the view, so a parsed Version does not depend on the text it came from.
    parts.emplace_back(part);
  }
  return parts;
}

// Numeric identifiers compare by value and sort before alphanumeric ones,
// which compare in ASCII order.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Drops leading zeros so that length can stand for magnitude: "007" becomes "7". For "000"
    // nothing but zeros is found, and min turns npos into the size, leaving an empty view that
    // sorts below any other number.
    const auto a_digits = std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size()));
    const auto b_digits = std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size()));
    // Without leading zeros the longer number is greater, so "10" beats "9". Only equal lengths
    // need the digit comparison below.
    if (auto by_length = a_digits.size() <=> b_digits.size(); by_length != 0) return by_length;
    if (auto by_value = a_digits.compare(b_digits) <=> 0; by_value != 0) return by_value;
    return a.size() <=> b.size();  // equal values: more leading zeros (build metadata only) sorts last
  }
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

// Identifier by identifier; when one list is a prefix of the other the
// shorter sorts first.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto order = compare_identifier(a[i], b[i]); order != 0) return order;
  }
  // With all shared identifiers equal, "alpha" sorts before "alpha.1".
  return a.size() <=> b.size();
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  if (text.size() > kMaxLength) return std::nullopt;
  Version version;
  // The plus must be found before the dash, since build metadata may itself contain dashes: in
  // "1.0.0+a-b" the dash belongs to the build, not to a pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // Cuts at the first dash; later ones are ordinary identifier characters, so "1.0.0-a-b" has the
  // single identifier "a-b".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = identifiers(text.substr(dash + 1), true);
    if (!pre) return std::nullopt;
    version.pre_release = std::move(*pre);
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]);
  const auto minor = number(core[1]);
  const auto patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  // An empty list would sort first by length, but a release must beat its pre-releases: 1.0.0 is
  // greater than 1.0.0-rc.1. This case is therefore settled before the lists are compared.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto order = compare_identifiers(a.pre_release, b.pre_release); order != 0) return order;
  return compare_identifiers(a.build, b.build);
}

}  // namespace fenwa::updater
