#include <gtest/gtest.h>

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

TEST(LyricsCache, FileNameReplacesReservedCharacters) {
  const std::pair<const char*, std::string> cases[] = {
      {"1234", "1234.lrc"},
      {"  i.abc  ", "i.abc.lrc"},
      {"a/b:c?d", "a_b_c_d.lrc"},
      {"\"*/:<>?\\|", "_________.lrc"},
      {"..", "...lrc"},
      {"曲 目.x", "曲 目.x.lrc"},
      {"", ".lrc"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(cache_file_name(id), name) << id;
  EXPECT_EQ(cache_file_name(std::string("a\0b", 3)), "a_b.lrc");  // a NUL would cut the path short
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
