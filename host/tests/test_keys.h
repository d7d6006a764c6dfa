#pragma once
// Keys and token checks for the signer tests: fresh keys written as PEM files
// in a temporary folder, and a JWT verified with OpenSSL against the key's
// public half.
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace fenwa::testing {

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

inline KeyPointer ec_key(const char* curve = "P-256") { return {EVP_EC_gen(curve), EVP_PKEY_free}; }
inline KeyPointer rsa_key() { return {EVP_RSA_gen(2048), EVP_PKEY_free}; }

// PKCS#8 PEM (or the traditional form), optionally encrypted.
inline std::string private_pem(EVP_PKEY* key, bool traditional = false, bool encrypted = false) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (traditional) {
    PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  } else {
    static char passphrase[] = "secret";
    PEM_write_bio_PKCS8PrivateKey(bio.get(), key, encrypted ? EVP_aes_128_cbc() : nullptr, encrypted ? passphrase : nullptr,
                                  encrypted ? 6 : 0, nullptr, nullptr);
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

inline std::filesystem::path write_key_file(const std::filesystem::path& file, const std::string& text, mode_t mode = 0600) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  chmod(file.c_str(), mode);
  return file;
}

inline std::string from_base64url(std::string text) {
  for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (text.size() % 4) text += '=';
  std::string bytes(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  bytes.resize(static_cast<std::size_t>(n < 0 ? 0 : n) - (text.size() - text.find_last_not_of('=') - 1));
  return bytes;
}

struct DecodedToken {
  nlohmann::json header;
  nlohmann::json claims;
  bool signature_valid = false;
  std::size_t signature_size = 0;
};

// Splits the JWT and checks its ES256 signature (raw R||S) with OpenSSL.
inline DecodedToken decode_and_verify(const std::string& token, EVP_PKEY* key) {
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  DecodedToken decoded;
  decoded.header = nlohmann::json::parse(from_base64url(token.substr(0, first)));
  decoded.claims = nlohmann::json::parse(from_base64url(token.substr(first + 1, second - first - 1)));
  const std::string raw = from_base64url(token.substr(second + 1));
  decoded.signature_size = raw.size();
  if (raw.size() != 64) return decoded;
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(ECDSA_SIG_new(), ECDSA_SIG_free);
  ECDSA_SIG_set0(signature.get(), BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr),
                 BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr));
  unsigned char* der = nullptr;
  const int der_length = i2d_ECDSA_SIG(signature.get(), &der);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  const std::string input = token.substr(0, second);
  decoded.signature_valid =
      EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
      EVP_DigestVerify(context.get(), der, static_cast<std::size_t>(der_length), reinterpret_cast<const unsigned char*>(input.data()),
                       input.size()) == 1;
  OPENSSL_free(der);
  return decoded;
}

}  // namespace fenwa::testing
