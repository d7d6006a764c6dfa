#include "host/token/own_key_store.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "host/json_reader.h"
#include "host/platform/atomic_file.h"
#include "host/platform/regular_file.h"
#include "host/token/developer_token.h"

namespace fenwa {
namespace {

constexpr const char* kScope = "musickit_key.json/privateKey";

// Apple's key ids and team ids: ten capital letters or digits.
bool is_apple_id(const std::string& id) {
  return id.size() == 10 && std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

constexpr std::size_t kMaxStoredSize = 64 * 1024;

constexpr const char* kCannotReadKeyFile =
    "cannot read the key file. It must be a MusicKit key (.p8) that only you may read: permissions that let others "
    "read it are too open (chmod 600)";

struct StoredKey {
  OwnKeyInfo info;
  std::string protected_key;
};

// The stored record, or nullopt when there is none or it is not one.
std::optional<StoredKey> read_stored(const std::filesystem::path& file) {
  const std::optional<std::string> text = read_regular_file(file, kMaxStoredSize);
  if (!text) return std::nullopt;
  Json stored;
  try {
    stored = read_json(*text);
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
  const auto text_of = [&stored](const char* key) -> const Json* {
    const auto found = stored.find(key);
    return found != stored.end() && found->is_string() ? &*found : nullptr;
  };
  if (!stored.is_object() || !text_of("keyId") || !text_of("teamId") || !text_of("privateKey")) return std::nullopt;
  return StoredKey{{stored["keyId"], stored["teamId"]}, stored["privateKey"]};
}

// Wipes a string that held the key once it goes out of scope.
struct Wiped {
  std::string text;
  ~Wiped() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

OwnKeyStore::OwnKeyStore(std::filesystem::path file, std::function<CredentialProtector&()> protector)
    : file_(std::move(file)), protector_(std::move(protector)) {}

std::optional<OwnKeyInfo> OwnKeyStore::info() const {
  std::optional<StoredKey> stored = read_stored(file_);
  if (!stored) return std::nullopt;
  return std::move(stored->info);
}

OwnKeyInfo OwnKeyStore::save(const std::filesystem::path& key_file, const std::string& key_id, const std::string& team_id) {
  if (!is_apple_id(key_id)) throw KeyError("the key id must be the 10 letters and digits Apple shows with the key");
  if (!is_apple_id(team_id)) throw KeyError("the team id must be the 10 letters and digits of the Apple developer team");
  // The path comes from the page: whatever keeps it from being read (missing,
  // not a regular file, too open, not a key at all) gets the same text, which
  // says nothing about what is there.
  Wiped pem;
  try {
    pem.text = read_private_key_file(key_file);
  } catch (const KeyError&) {
    throw KeyError(kCannotReadKeyFile);
  }
  if (pem.text.find("-----BEGIN") == std::string::npos) throw KeyError(kCannotReadKeyFile);
  try {
    Es256Key::from_pem(pem.text);
  } catch (const KeyError& error) {
    throw KeyError(std::string("the key file: ") + error.what());
  }
  std::string protected_form;
  try {
    protected_form = protector_().protect(kScope, pem.text);
  } catch (const std::exception& error) {
    throw KeyError(std::string("the key cannot be stored protected: ") + error.what());
  }
  const nlohmann::json stored = {{"keyId", key_id}, {"teamId", team_id}, {"privateKey", protected_form}};
  write_file_atomically(file_, stored.dump(2));
  return {key_id, team_id};
}

void OwnKeyStore::clear() {
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

std::string OwnKeyStore::sign_developer_token(std::int64_t now) const {
  const std::optional<StoredKey> stored = read_stored(file_);
  if (!stored) throw KeyError("no MusicKit key of your own is set");
  Wiped pem;
  try {
    pem.text = protector_().unprotect(kScope, stored->protected_key);
  } catch (const std::exception&) {
    throw KeyError("the stored MusicKit key can no longer be read; choose the key file again");
  }
  const Es256Key key = Es256Key::from_pem(pem.text);
  return fenwa::sign_developer_token(key, {stored->info.key_id, stored->info.team_id, now, now + kOwnKeyTokenValidity, {}});
}

}  // namespace fenwa
