#pragma once
// A MusicKit private key: an EC P-256 key in PKCS#8 PEM form (the ".p8" file
// Apple hands out), and ES256 signatures made with it. The key stays inside
// this object; nothing here logs or prints it, and error texts never hold it.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace fenwa {

// A key that cannot be read or used; the message says why, for the user.
class KeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the key file's text. Refuses a file that is not a regular file or
// that its group or other users may read or write (as ssh does).
std::string read_private_key_file(const std::filesystem::path& file);

class Es256Key {
 public:
  // Parses a PKCS#8 PEM private key; refuses any key but EC on P-256.
  static Es256Key from_pem(std::string_view pem);
  // read_private_key_file, then from_pem.
  static Es256Key from_file(const std::filesystem::path& file);

  // The ES256 signature of `data`: SHA-256, ECDSA, raw R||S (64 bytes).
  std::string sign(std::string_view data) const;

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const;
  };
  explicit Es256Key(EVP_PKEY* key) : key_(key, Free()) {}
  std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace fenwa
