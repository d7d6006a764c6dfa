#pragma once
// The user's own MusicKit key, kept by the app: the key id and team id in
// readable form, the private key protected like the other credentials, in one
// 0600 file of the local data folder (outside the folder the UI's key-value
// store can reach). Only this process ever holds the key in readable form.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/platform/credential_protector.h"
#include "host/token/es256_key.h"

namespace fenwa {

struct OwnKeyInfo {
  std::string key_id;
  std::string team_id;
};

// Validity of the tokens signed with the user's key; the app signs a new one at every start.
inline constexpr std::int64_t kOwnKeyTokenValidity = 30 * 24 * 3600;

class OwnKeyStore {
 public:
  OwnKeyStore(std::filesystem::path file, std::function<CredentialProtector&()> protector);

  // The stored key's ids, or nullopt when none is stored.
  std::optional<OwnKeyInfo> info() const;
  // Reads and checks the key file, then stores the key protected with its
  // ids. Throws KeyError with the reason (bad ids, unreadable or wrong key).
  OwnKeyInfo save(const std::filesystem::path& key_file, const std::string& key_id, const std::string& team_id);
  void clear();
  // A developer token issued at `now`, signed with the stored key. Throws
  // KeyError when no key is stored or it can no longer be read.
  std::string sign_developer_token(std::int64_t now) const;

 private:
  std::filesystem::path file_;
  std::function<CredentialProtector&()> protector_;
};

}  // namespace fenwa
