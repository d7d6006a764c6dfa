// The developer-token signer: tokens that OpenSSL verifies with the key's
// public half, the header and claims Apple expects, the texts for keys that
// cannot serve, and the cache that signs anew before a token runs out.
#include <gtest/gtest.h>

#include "host/tests/temp_profile.h"
#include "host/tests/test_keys.h"
#include "host/token/developer_token.h"

namespace fenwa {
namespace {

using testing::decode_and_verify;
using testing::private_pem;
using testing::write_key_file;

TEST(DeveloperTokenSigner, SignsTokensOpenSslVerifiesWithTheHeaderAndClaimsApplesExpects) {
  auto pair = testing::ec_key();
  auto other = testing::ec_key();
  const Es256Key key = Es256Key::from_pem(private_pem(pair.get()));
  struct Case {
    std::vector<std::string> origins;
    std::int64_t validity;
  };
  for (const Case& c : {Case{{}, 3600}, Case{{"https://fenwa.example"}, kMaxDeveloperTokenValidity},
                        Case{{"https://a.example", "app://localhost"}, 60}}) {
    const std::string token = sign_developer_token(key, {"KEY1234567", "TEAM123456", 1'700'000'000, 1'700'000'000 + c.validity, c.origins});
    const auto decoded = decode_and_verify(token, pair.get());
    EXPECT_TRUE(decoded.signature_valid);
    EXPECT_EQ(decoded.signature_size, 64u);  // raw R||S, not DER
    EXPECT_EQ(token.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(decoded.header, (nlohmann::json{{"alg", "ES256"}, {"kid", "KEY1234567"}, {"typ", "JWT"}}));
    EXPECT_EQ(decoded.claims["iss"], "TEAM123456");
    EXPECT_EQ(decoded.claims["iat"], 1'700'000'000);
    EXPECT_EQ(decoded.claims["exp"], 1'700'000'000 + c.validity);
    EXPECT_EQ(decoded.claims.value("origin", nlohmann::json()), c.origins.empty() ? nlohmann::json() : nlohmann::json(c.origins));
    EXPECT_FALSE(decode_and_verify(token, other.get()).signature_valid);
  }
}

TEST(DeveloperTokenSigner, RefusesClaimsAppleWouldRefuse) {
  auto pair = testing::ec_key();
  const Es256Key key = Es256Key::from_pem(private_pem(pair.get()));
  const DeveloperTokenClaims bad[] = {
      {"", "TEAM123456", 0, 60, {}},
      {"KEY1234567", "", 0, 60, {}},
      {"KEY1234567", "TEAM123456", 100, 100, {}},
      {"KEY1234567", "TEAM123456", 0, kMaxDeveloperTokenValidity + 1, {}},
  };
  for (const auto& claims : bad) EXPECT_THROW(sign_developer_token(key, claims), KeyError);
}

TEST(DeveloperTokenSigner, Base64UrlHasNoPaddingAndTheUrlAlphabet) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff", "-_8"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64url(bytes), text) << text;
}

TEST(DeveloperTokenSigner, KeysThatCannotServeAreRefusedWithTheirText) {
  testing::TempProfile folder;
  auto ec = testing::ec_key();
  auto p384 = testing::ec_key("P-384");
  auto rsa = testing::rsa_key();
  const std::string good = private_pem(ec.get());
  struct Case {
    std::filesystem::path file;
    std::string text;
  };
  const auto& root = folder.root();
  const Case cases[] = {
      {root / "missing.p8", "cannot read the key file"},
      {write_key_file(root / "open.p8", good, 0644), "permissions 0644"},
      {write_key_file(root / "group.p8", good, 0640), "too open"},
      {write_key_file(root / "rsa.p8", private_pem(rsa.get())), "the key is a RSA key"},
      {write_key_file(root / "p384.p8", private_pem(p384.get())), "curve secp384r1"},
      {write_key_file(root / "traditional.pem", private_pem(ec.get(), true)), "no PKCS#8 private key"},
      {write_key_file(root / "encrypted.p8", private_pem(ec.get(), false, true)), "encrypted"},
      {write_key_file(root / "damaged.p8", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"), "damaged"},
      {root, "not a regular file"},
  };
  for (const Case& c : cases) {
    try {
      Es256Key::from_file(c.file);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const KeyError& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find(c.text), std::string::npos) << text;
      EXPECT_EQ(text.find(good.substr(40, 32)), std::string::npos) << text;  // never the key itself
    }
  }
  EXPECT_NO_THROW(Es256Key::from_file(write_key_file(root / "good.p8", good)));
}

TEST(DeveloperTokenSigner, CacheSignsAnewOnceHalfTheValidityHasPassed) {
  auto pair = testing::ec_key();
  std::int64_t now = 1'000'000;
  DeveloperTokenCache cache(Es256Key::from_pem(private_pem(pair.get())), {"KEY1234567", "TEAM123456", 1000, {}},
                            [&now] { return now; });
  const std::string first = cache.token();
  now += 499;
  EXPECT_EQ(cache.token(), first);
  now += 1;
  const std::string second = cache.token();
  EXPECT_NE(second, first);
  EXPECT_EQ(decode_and_verify(second, pair.get()).claims["iat"], now);
  now -= 10;  // the clock was set back: no token from the future
  EXPECT_EQ(decode_and_verify(cache.token(), pair.get()).claims["iat"], now);
}

}  // namespace
}  // namespace fenwa
