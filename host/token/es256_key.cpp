#include "host/token/es256_key.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fenwa {
namespace {

constexpr std::size_t kMaxKeyFileSize = 16 * 1024;
constexpr std::size_t kCoordinateSize = 32;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string quoted(const std::filesystem::path& file) { return "\"" + file.string() + "\""; }

// Never asked for: an encrypted key is refused instead.
int no_passphrase(char*, int, int, void*) { return -1; }

std::string curve_of(EVP_PKEY* key) {
  char name[64] = {};
  std::size_t length = 0;
  if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, name, sizeof name, &length) != 1) return {};
  return std::string(name, length);
}

}  // namespace

void Es256Key::Free::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::string read_private_key_file(const std::filesystem::path& file) {
  // Non-blocking: a named pipe given as the key file must not hang the caller.
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) throw KeyError("cannot read the key file " + quoted(file) + ": " + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw KeyError("cannot read the key file " + quoted(file) + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw KeyError("the key file " + quoted(file) + " is not a regular file");
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    throw KeyError("permissions " + std::string(mode) + " for the key file " + quoted(file) +
                   " are too open: other users may read it. Allow only its owner (chmod 600).");
  }
  if (static_cast<std::size_t>(info.st_size) > kMaxKeyFileSize) {
    throw KeyError("the key file " + quoted(file) + " is too large to be a MusicKit key");
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      OPENSSL_cleanse(text.data(), text.size());
      throw KeyError("cannot read the key file " + quoted(file) + ": " + (n < 0 ? std::strerror(errno) : "it is shorter than announced"));
    }
    done += static_cast<std::size_t>(n);
  }
  return text;
}

Es256Key Es256Key::from_pem(std::string_view pem) {
  if (pem.find("-----BEGIN PRIVATE KEY-----") == std::string_view::npos) {
    throw KeyError(pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string_view::npos
                       ? "the key is encrypted; a MusicKit key is a plain PKCS#8 key (.p8)"
                       : "no PKCS#8 private key found (a MusicKit key begins with \"-----BEGIN PRIVATE KEY-----\")");
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  if (!bio) throw KeyError("out of memory reading the key");
  EVP_PKEY* raw = PEM_read_bio_PrivateKey(bio.get(), nullptr, no_passphrase, nullptr);
  if (!raw) throw KeyError("the PKCS#8 private key is damaged and cannot be read");
  Es256Key key(raw);
  if (!EVP_PKEY_is_a(raw, "EC")) {
    throw KeyError(std::string("the key is a ") + EVP_PKEY_get0_type_name(raw) +
                   " key; a MusicKit key is an EC key on the P-256 curve");
  }
  const std::string curve = curve_of(raw);
  if (curve != "prime256v1") {
    throw KeyError("the key is on the curve " + (curve.empty() ? std::string("(unknown)") : curve) +
                   "; a MusicKit key is on the P-256 curve (prime256v1)");
  }
  return key;
}

Es256Key Es256Key::from_file(const std::filesystem::path& file) {
  std::string pem = read_private_key_file(file);
  try {
    Es256Key key = from_pem(pem);
    OPENSSL_cleanse(pem.data(), pem.size());
    return key;
  } catch (const KeyError& error) {
    OPENSSL_cleanse(pem.data(), pem.size());
    throw KeyError("the key file " + quoted(file) + ": " + error.what());
  }
}

std::string Es256Key::sign(std::string_view data) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::size_t length = 0;
  if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    throw KeyError("signing with the key failed");
  }
  std::vector<unsigned char> der(length);
  if (EVP_DigestSign(context.get(), der.data(), &length, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    throw KeyError("signing with the key failed");
  }
  // OpenSSL gives the DER sequence of R and S; a JWS holds them as two
  // 32-byte big-endian numbers side by side.
  const unsigned char* cursor = der.data();
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(length)),
                                                                  ECDSA_SIG_free);
  if (!signature) throw KeyError("signing with the key failed");
  std::string raw(2 * kCoordinateSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(raw.data());
  if (BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, kCoordinateSize) != static_cast<int>(kCoordinateSize) ||
      BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out + kCoordinateSize, kCoordinateSize) != static_cast<int>(kCoordinateSize)) {
    throw KeyError("signing with the key failed");
  }
  return raw;
}

}  // namespace fenwa
