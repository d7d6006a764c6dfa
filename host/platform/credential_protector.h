#pragma once
// Protection of credential values with the user's secret store, so that the
// key-value store files never hold them in readable form. The protected form
// is self-describing text ("fenwa-protected:v1:<method>[:<data>]").
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace fenwa {

class CredentialProtector {
 public:
  virtual ~CredentialProtector() = default;
  // The protected form of `plain`, bound to `scope` (which file and key it
  // belongs to). Throws std::runtime_error when no protection is possible;
  // the message never holds the value.
  virtual std::string protect(const std::string& scope, const std::string& plain) = 0;
  // The plain value of a protected form. Throws std::runtime_error when the
  // form cannot be undone (damaged, other key, secret gone).
  virtual std::string unprotect(const std::string& scope, const std::string& protected_form) = 0;
};

// Whether `stored` is a protected form (anything else is a plain leftover).
bool is_protected_form(const std::string& stored);

// The user's protector: the Secret Service when one answers (and
// `try_secret_service`), else AES-256-GCM with a per-user key kept in
// `key_file` (created 0600 on first use).
std::unique_ptr<CredentialProtector> make_user_credential_protector(std::filesystem::path key_file,
                                                                    bool try_secret_service);

}  // namespace fenwa
