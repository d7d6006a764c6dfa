// Credential protection on Linux: the Secret Service (libsecret) when one
// answers, else AES-256-GCM (OpenSSL) with a per-user key in a 0600 file.
#include "host/platform/credential_protector.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cerrno>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "host/app_info.h"
#include "host/platform/secure_random.h"
#include "host/platform/set_aside.h"

namespace fenwa {
namespace {

// The whole form when the Secret Service holds the secret: a fixed marker without any secret in
// it, so unprotect finds the value by its scope alone.
constexpr std::string_view kSecretServiceForm = "fenwa-protected:v1:secret-service";
// The base64 of nonce, ciphertext and tag follows this prefix. Values already stored carry it, so
// changing the text makes them unreadable to unprotect.
constexpr std::string_view kAesGcmPrefix = "fenwa-protected:v1:aes-256-gcm:";
constexpr std::size_t kKeySize = 32;
// OpenSSL's default nonce length for GCM, which is why seal and open set no length of their own.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// The scope is the one attribute items are found by, so storing again under the same scope
// replaces the earlier secret. The schema is static because callers use the pointer after the
// return.
const SecretSchema* credential_schema() {
  static const SecretSchema schema = {
      "com.quelmint.fenwa.Credential",
      SECRET_SCHEMA_NONE,
      {{"scope", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// EVP_EncodeBlock writes 4 characters for every 3 bytes or part of 3, and a NUL that its result
// does not count: 28 bytes give 4 * 10 = 40 characters in a buffer of 41.
std::string base64(const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(n));
}

// The reverse of base64. EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off
// afterwards: 40 characters ending in "==" decode to 30 bytes, of which 28 remain.
std::vector<unsigned char> unbase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) throw std::runtime_error("damaged protected value");
  std::vector<unsigned char> bytes(3 * text.size() / 4);
  const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) throw std::runtime_error("damaged protected value");
  std::size_t padding = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) ++padding;
  bytes.resize(static_cast<std::size_t>(n) - padding);
  return bytes;
}

// Frees the cipher context on every way out of seal and open, their throws included.
class EvpContext {
 public:
  EvpContext() : context_(EVP_CIPHER_CTX_new()) {
    if (!context_) throw std::runtime_error("cipher context unavailable");
  }
  ~EvpContext() { EVP_CIPHER_CTX_free(context_); }
  EvpContext(const EvpContext&) = delete;
  EvpContext& operator=(const EvpContext&) = delete;
  EVP_CIPHER_CTX* get() { return context_; }

 private:
  EVP_CIPHER_CTX* context_;
};

// Turns a secret into a form the caller can store, and back. The form itself names its method, so
// values sealed with the key file still open while the Secret Service is in use, and the other way
// round. The scope is not in the form: unprotect needs the same one that protect was given.
class UserProtector : public CredentialProtector {
 public:
  UserProtector(std::filesystem::path key_file, bool try_secret_service)
      : key_file_(std::move(key_file)), secret_service_usable_(try_secret_service) {}

  std::string protect(const std::string& scope, const std::string& plain) override {
    if (secret_service_usable_ && store_in_secret_service(scope, plain)) return std::string(kSecretServiceForm);
    secret_service_usable_ = false;  // asked once; the key file serves from now on
    return seal(scope, plain);
  }

  std::string unprotect(const std::string& scope, const std::string& form) override {
    if (form == kSecretServiceForm) return lookup_in_secret_service(scope);
    if (form.rfind(kAesGcmPrefix, 0) == 0) return open(scope, form.substr(kAesGcmPrefix.size()));
    throw std::runtime_error("unknown protection method");
  }

 private:
  // Whether the user's default collection exists and is unlocked. Storing
  // anywhere else makes the keyring ask the user (to create or unlock it),
  // and this runs on the main thread: the window would hang on the answer.
  static bool default_collection_open() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
      g_clear_error(&error);
      return false;
    }
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // A missing default collection gives null without an error, so the pointer decides below, not
    // the error.
    g_clear_error(&error);
    g_object_unref(service);
    if (!collection) return false;
    const bool open = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    return open;
  }

  // Looks at the collection before each store, since the user may have locked it after the last
  // one. False makes protect fall back to the key file.
  static bool store_in_secret_service(const std::string& scope, const std::string& plain) {
    if (!default_collection_open()) return false;
    GError* error = nullptr;
    const std::string label = std::string(app_info::kName) + " credential (" + scope + ")";
    const gboolean stored = secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       plain.c_str(), nullptr, &error, "scope", scope.c_str(), nullptr);
    if (error) g_error_free(error);
    return stored;
  }

  static std::string lookup_in_secret_service(const std::string& scope) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(credential_schema(), nullptr, &error, "scope", scope.c_str(), nullptr);
    if (error) g_error_free(error);
    // Null both for a failed call and for a scope with no item; the caller sees the same exception
    // for either.
    if (!secret) throw std::runtime_error("secret not found in the Secret Service");
    std::string plain(secret);
    secret_password_free(secret);
    return plain;
  }

  // The per-user key, from the key file, which is never followed when it is a
  // link. A missing file is made (0600). A file of the user's that others may
  // read is made private again; one of another user is refused with what to
  // do. A damaged one (wrong size, not a regular file, a link) is set aside
  // and a new key made: what was sealed with the old key no longer opens and
  // its store drops it (needs sign-in again), so saving works again.
  std::array<unsigned char, kKeySize> key() {
    std::filesystem::create_directories(key_file_.parent_path());
    // Each pass opens the path afresh, because the file may have been made or set aside since the
    // last one. The bound ends a race that never settles.
    for (int attempt = 0; attempt < 4; ++attempt) {
      // O_NOFOLLOW turns a link into ELOOP, handled below. O_NONBLOCK keeps the open from waiting
      // on a FIFO, which read_key then reports as damaged.
      const int fd = ::open(key_file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0 && errno == ENOENT) {
        if (auto made = make_key()) return *made;
        continue;  // another start made it meanwhile
      }
      if (fd < 0 && errno == ELOOP) {
        set_aside(key_file_);
        continue;
      }
      if (fd < 0) throw std::runtime_error(std::string("cannot read the key file: ") + std::strerror(errno));
      std::optional<std::array<unsigned char, kKeySize>> bytes;
      // read_key throws for a file that must not be used and leaves the descriptor to this method,
      // so it is closed on both ways out.
      try {
        bytes = read_key(fd);
      } catch (...) {
        ::close(fd);
        throw;
      }
      ::close(fd);
      if (bytes) return *bytes;
      set_aside(key_file_);
    }
    throw std::runtime_error("the key file " + key_file_.string() + " keeps changing");
  }

  // The key in an open key file, or nothing when the file is damaged. Throws
  // when the file cannot be used as it is. Leaves `fd` open.
  std::optional<std::array<unsigned char, kKeySize>> read_key(int fd) {
    struct stat info {};
    // The checks go through the open descriptor, so they hold for the very file that is read, even
    // if the path is given to another one meanwhile.
    if (::fstat(fd, &info) != 0) throw std::runtime_error(std::string("cannot read the key file: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    if (info.st_uid != ::geteuid()) {
      throw std::runtime_error("the key file " + key_file_.string() +
                               " belongs to another user; remove it to make a new one (stored credentials then need "
                               "sign-in again)");
    }
    // 077 covers the permissions of group and others: 0644 leaves 044 and is tightened, 0600
    // leaves 0 and is kept.
    if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
      // Taken first, since building the message could change errno.
      const std::string reason = std::strerror(errno);
      throw std::runtime_error("the key file " + key_file_.string() + " is open to other users and cannot be made "
                               "private (" + reason + "); make it mode 0600 or remove it");
    }
    // One byte more than a key, so that a longer file shows: a file of 40 bytes fills 33 and one
    // of 20 fills 20, and both count as damaged; exactly 32 passes.
    std::array<unsigned char, kKeySize + 1> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    if (filled != kKeySize) return std::nullopt;
    std::array<unsigned char, kKeySize> key{};
    std::copy_n(bytes.begin(), kKeySize, key.begin());
    return key;
  }

  // A new key in a new key file, or nothing when the file exists already.
  std::optional<std::array<unsigned char, kKeySize>> make_key() {
    // Drawn before the file is created, so a failing generator leaves no empty key file behind.
    std::array<unsigned char, kKeySize> bytes{};
    fill_secure_random(std::as_writable_bytes(std::span(bytes)));
    // With O_EXCL, of two processes starting together just one creates the file; the other gets
    // EEXIST, and key() goes back to read the winner's key.
    const int fd = ::open(key_file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) return std::nullopt;
    if (fd < 0) throw std::runtime_error(std::string("cannot create the key file: ") + std::strerror(errno));
    // The key must be on disk before anything is sealed with it, or a crash could lose it and make
    // those values unreadable. A short write counts as failure, and the partial file is removed.
    const bool complete =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (complete) return bytes;
    ::unlink(key_file_.c_str());
    throw std::runtime_error("cannot write the key file");
  }

  // Output is nonce, ciphertext, tag. GCM ciphertext is as long as its plaintext, so 20 bytes of
  // plain text give 12 + 20 + 16 = 48 bytes, or 64 base64 characters after the prefix.
  std::string seal(const std::string& scope, const std::string& plain) {
    const auto secret = key();
    std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
    // A fresh nonce for each value: GCM loses its protection when one repeats under the same key.
    // Sealing the same text twice therefore gives different forms.
    fill_secure_random(std::as_writable_bytes(std::span(out).first(kNonceSize)));
    EvpContext context;
    int n = 0;
    // The order is fixed: key and nonce, the scope, the plain text, the final step, and only then
    // the tag, which does not exist earlier. The null output marks the scope as associated data:
    // authenticated but not stored, so a form moved to another scope does not open.
    const bool sealed =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, secret.data(), out.data()) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(scope.data()),
                          static_cast<int>(scope.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), out.data() + kNonceSize, &n,
                          reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), out.data() + kNonceSize + n, &n) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            out.data() + kNonceSize + plain.size()) == 1;
    if (!sealed) throw std::runtime_error("encryption failed");
    return std::string(kAesGcmPrefix) + base64(out);
  }

  std::string open(const std::string& scope, const std::string& data) {
    const std::vector<unsigned char> in = unbase64(data);
    // The shortest valid value is 28 bytes, nonce and tag around an empty text. This check also
    // keeps the subtraction below from wrapping.
    if (in.size() < kNonceSize + kTagSize) throw std::runtime_error("damaged protected value");
    const auto secret = key();
    const std::size_t length = in.size() - kNonceSize - kTagSize;
    std::string plain(length, '\0');
    EvpContext context;
    int n = 0;
    // A copy, because EVP_CIPHER_CTX_ctrl takes a non-const pointer.
    std::vector<unsigned char> tag(in.end() - kTagSize, in.end());
    // The tag must be set before the final step, which verifies it. Until that succeeds, plain
    // holds unverified bytes and must not be returned. A wrong key, another scope and an altered
    // byte all end in the same exception.
    const bool opened =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, secret.data(), in.data()) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(scope.data()),
                          static_cast<int>(scope.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &n, in.data() + kNonceSize,
                          static_cast<int>(length)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + n, &n) == 1;
    if (!opened) throw std::runtime_error("the protected value does not open with this user's key");
    return plain;
  }

  std::filesystem::path key_file_;
  // Goes from true to false at most once and steers only protect; unprotect follows the form it is
  // given.
  bool secret_service_usable_;
};

}  // namespace

// The key file is not touched here but at the first seal or open, so its errors surface from
// protect or unprotect.
std::unique_ptr<CredentialProtector> make_user_credential_protector(std::filesystem::path key_file,
                                                                    bool try_secret_service) {
  return std::make_unique<UserProtector>(std::move(key_file), try_secret_service);
}

}  // namespace fenwa
