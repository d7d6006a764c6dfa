#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "host/commands/lyrics/cache.h"
#include "host/commands/lyrics/entities.h"
#include "host/commands/lyrics/text.h"

namespace fenwa::lyrics {
namespace {

TEST(LyricsEntities, DecodesInTheTablesOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"It&apos;s &quot;it&quot;", "It's \"it\""},
      {"a&amp;b", "a&b"},
      {"[00&#58;01&#46;00]a&#32;b&#10;c&#13;", "[00:01.00]a b\nc\r"},
      {"&amp;#58;", ":"},           // step 3 makes "&#58;", step 5 decodes it
      {"&amp;#46;", "."},
      {"&amp;quot;", "&quot;"},     // step 2 ran before step 3 made it
      {"&amp;apos;", "&apos;"},
      {"&lt;&#39;&gt;", "&lt;&#39;&gt;"},
      {"&#10;edge&#32;", "\nedge "},  // not trimmed again
      {"", ""},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(decode_entities(text), decoded) << text;
}

TEST(LyricsCache, FileNamesAreDistinctForDistinctIdsAndFitTheFileSystem) {
  // id, its file name, the name earlier versions used when only this id can have written it
  const std::tuple<std::string, std::string, std::optional<std::string>> cases[] = {
      {"1234", "1234.lrc", "1234.lrc"},
      {"  i.abc  ", "i.abc.lrc", "i.abc.lrc"},
      {"i.AbC", "i.%41b%43.lrc", "i.AbC.lrc"},  // distinct from i.abc where case is ignored
      {"a/b:c?d", "a%2Fb%3Ac%3Fd.lrc", std::nullopt},
      {"a_b", "a_b.lrc", std::nullopt},  // "a/b" wrote a_b.lrc before
      {"a%2Fb", "a%252%46b.lrc", "a%2Fb.lrc"},
      {"..", "...lrc", "...lrc"},
      {"曲 目", "%E6%9B%B2%20%E7%9B%AE.lrc", "曲 目.lrc"},
      {std::string("a\0b", 3), "a%00b.lrc", std::nullopt},  // a NUL would cut the path short
      {"", ".lrc", ".lrc"},
  };
  for (const auto& [id, name, earlier] : cases) {
    EXPECT_EQ(cache_file_name(id), name) << id;
    EXPECT_EQ(earlier_cache_file_name(id), earlier) << id;
  }
  const std::string long_id(300, 'x');
  const std::string name = cache_file_name(long_id);
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.rfind(std::string(150, 'x') + "~", 0), 0u);
  EXPECT_NE(cache_file_name(long_id + "y"), name);
  EXPECT_EQ(earlier_cache_file_name(long_id), std::nullopt);  // never written before: too long

  // A translation's name is its lyric's with ".trans" for ".lrc", shortened or not.
  EXPECT_EQ(cache_file_name("a/b", CachedText::Translation), "a%2Fb.trans");
  EXPECT_EQ(cache_file_name(long_id, CachedText::Translation), name.substr(0, name.size() - 4) + ".trans");
}

TEST(LyricsText, TrimsUnicodeWhiteSpaceAndLowercasesAllScripts) {
  EXPECT_EQ(trim("\u3000\u00a0 x y\t\n\u2029"), "x y");
  EXPECT_EQ(trim(" \xff "), "\xff");  // invalid bytes are kept, not misread
  EXPECT_EQ(trim(" \xe3\x80 "), "\xe3\x80");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(lowercase("ÀÉÎ ΣΑΣ Ǆ ABC"), "àéî σας ǆ abc");
  EXPECT_EQ(lowercase(std::string("A\0B", 3)), "a\xef\xbf\xbd" "b");
  EXPECT_TRUE(is_valid_utf8(std::string("a\0b", 3)));
  EXPECT_FALSE(is_valid_utf8("a\xc3"));
}

}  // namespace
}  // namespace fenwa::lyrics
