// Credential protection with DPAPI bound to the signed-in user: the protected
// form is "fenwa-protected:v1:dpapi:<hex of the DPAPI blob>"; the application's
// identifier and the value's scope are the blob's extra entropy, so a blob
// moved to another file or key, or made by another program, does not open.
#include "host/platform/credential_protector.h"

#include <windows.h>
#include <dpapi.h>

#include <stdexcept>
#include <string_view>

#include "host/app_info.h"

namespace fenwa {
namespace {

constexpr std::string_view kDpapiPrefix = "fenwa-protected:v1:dpapi:";

std::string hex(const BYTE* data, DWORD size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (DWORD i = 0; i < size; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 0xf];
  }
  return text;
}

std::string unhex(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (text.size() % 2) throw std::runtime_error("damaged protected value");
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) throw std::runtime_error("damaged protected value");
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

DATA_BLOB blob_of(const std::string& bytes) {
  return {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

class DpapiProtector final : public CredentialProtector {
 public:
  std::string protect(const std::string& scope, const std::string& plain) override {
    const std::string entropy_text = entropy(scope);
    DATA_BLOB in = blob_of(plain), extra = blob_of(entropy_text), out{};
    if (!CryptProtectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      throw std::runtime_error("the user's data protection is not available");
    }
    std::string form = std::string(kDpapiPrefix) + hex(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return form;
  }

  std::string unprotect(const std::string& scope, const std::string& protected_form) override {
    if (protected_form.rfind(kDpapiPrefix, 0) != 0) throw std::runtime_error("not protected with this user's data protection");
    const std::string sealed = unhex(std::string_view(protected_form).substr(kDpapiPrefix.size()));
    const std::string entropy_text = entropy(scope);
    DATA_BLOB in = blob_of(sealed), extra = blob_of(entropy_text), out{};
    if (!CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      throw std::runtime_error("the protected value cannot be opened by this user");
    }
    std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
  }

 private:
  static std::string entropy(const std::string& scope) { return std::string(app_info::kIdentifier) + '\n' + scope; }
};

}  // namespace

// Windows keeps no key file and no Secret Service: DPAPI serves every user.
std::unique_ptr<CredentialProtector> make_user_credential_protector(std::filesystem::path, bool) {
  return std::make_unique<DpapiProtector>();
}

}  // namespace fenwa
