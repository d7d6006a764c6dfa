/*
 * Pins down which version texts parse and how parsed versions compare. `parse` yields an empty
 * result for bad text, so the tests use it as a truth value and dereference it for comparison.
 */
#include "host/desktop/updater_version.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

namespace fenwa::updater {
namespace {

TEST(UpdaterVersion, ParsesStrictly) {
  for (const char* text : {"0.0.61", "1.2.3", "1.0.0-0", "1.0.0-alpha.1", "1.0.0-x-y-z.--", "1.0.0+001",
                           "1.0.0-alpha+exp.sha.5114f85", "18446744073709551615.0.0"}) {
    EXPECT_TRUE(Version::parse(text)) << text;
  }
  // 18446744073709551616 is one above the largest 64-bit unsigned value and must fail instead of
  // wrapping to 0. A leading zero is refused in a numeric pre-release part, yet accepted in build
  // text such as `+001`.
  for (const char* text : {"", "1", "1.0", "1.0.0.0", "v1.0.0", "01.0.0", "1.00.0", "1.0.01", " 1.0.0", "1.0.0 ",
                           "1.0.0-", "1.0.0+", "1.0.0-01", "1.0.0-a..b", "1.0.0-alpha+", "1.0.0+a_b", "1.0.0-é",
                           "-1.0.0", "1.-1.0", "1..0", "18446744073709551616.0.0", "1.0.0+a+b"}) {
    EXPECT_FALSE(Version::parse(text)) << text;
  }
  // At most 64 characters: a feed's megabyte-long version never reaches the UI.
  EXPECT_TRUE(Version::parse("1.0.0-" + std::string(58, 'a')));
  // The prefix `1.0.0-` has 6 characters: 58 more make 64, and 59 make 65.
  EXPECT_FALSE(Version::parse("1.0.0-" + std::string(59, 'a')));
  EXPECT_FALSE(Version::parse("1.0.0-" + std::string(1 << 20, 'a')));
  const Version parsed = *Version::parse("10.20.30-rc.1+build.7");
  EXPECT_EQ(parsed.major, 10u);
  EXPECT_EQ(parsed.minor, 20u);
  EXPECT_EQ(parsed.patch, 30u);
  EXPECT_EQ(parsed.pre_release, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(parsed.build, (std::vector<std::string>{"build", "7"}));
}

TEST(UpdaterVersion, OrdersByFullPrecedence) {
  // Strictly ascending.
  const std::vector<const char*> ascending = {
      "0.0.9",         "0.0.61",        "0.0.70",     "0.1.0",        "1.0.0-0",     "1.0.0-2",
      "1.0.0-10",      "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
      "1.0.0-beta.11", "1.0.0-rc.1",    "1.0.0",      "1.0.0+1",      "1.0.0+2",     "1.0.0+10",
      "1.0.0+a",       "1.0.0+a.1",     "1.0.0+b",    "2.0.0",        "10.0.0",
  };
  // Numeric parts compare by value (2 before 10) and rank below words. Build text takes part too,
  // so 1.0.0 comes before 1.0.0+1.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(*Version::parse(ascending[i]), *Version::parse(ascending[i + 1]))
        << ascending[i] << " < " << ascending[i + 1];
  }
  EXPECT_EQ(*Version::parse("1.0.0-rc.1+x"), *Version::parse("1.0.0-rc.1+x"));
}

}  // namespace
}  // namespace fenwa::updater
