// MD5 of the platform's library (the Last.fm request signature) against the
// test suite of RFC 1321, on every platform.
#include "host/platform/md5.h"

#include <gtest/gtest.h>

namespace fenwa {
namespace {

TEST(Md5, TheRfc1321TestSuite) {
  const struct {
    const char* text;
    const char* digest;
  } vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& vector : vectors) EXPECT_EQ(md5_hex(vector.text), vector.digest) << '"' << vector.text << '"';
  // Bytes past a NUL and outside ASCII count too (a UTF-8 title in a signed call).
  EXPECT_EQ(md5_hex(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
  EXPECT_EQ(md5_hex("é"), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
}

}  // namespace
}  // namespace fenwa
