#pragma once
// Decoding of the character references the lyrics service leaves in its lyric texts.
#include <string>
#include <string_view>

namespace fenwa::lyrics {

// Applies the entity table in its fixed order, each step on the result of the
// previous one: &apos; &quot; &amp; &#32; &#58; &#46; &#10; &#13;.
std::string decode_entities(std::string_view text);

}  // namespace fenwa::lyrics
