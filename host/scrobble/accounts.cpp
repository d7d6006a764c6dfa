/*
 * Stores the accounts as entries of one JSON object, with the secret values passed through the
 * credential protector. Each public method takes the same process-wide lock and reads the file
 * afresh, so nothing is cached between calls. The setters change their own entry in the object
 * they read and write the whole object back, which keeps the other entries. Errors while
 * protecting or writing reach the caller, while values that cannot be unprotected are reported as
 * missing or unreadable.
 */
#include "host/scrobble/accounts.h"

#include <mutex>

#include "host/json.h"
#include "host/json_reader.h"
#include "host/platform/atomic_file.h"
#include "host/platform/regular_file.h"

namespace fenwa::scrobble {
namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;

// One writer at a time: the commands and the scrobbler's sender both write.
std::mutex& file_mutex() {
  // Shared by all stores in the process, whatever their path. It is not recursive, so a method
  // holding it must not call another public method of the store.
  static std::mutex mutex;
  return mutex;
}

Json read_file(const std::filesystem::path& file) {
  const std::optional<std::string> text = read_regular_file(file, kMaxFileSize);
  if (!text) return Json::object();
  try {
    Json stored = read_json(*text);
    if (stored.is_object()) return stored;
  } catch (const JsonReadError&) {
  }
  // Unreadable text and JSON that is not an object both end here, so callers can look up keys
  // without checking the type first.
  return Json::object();
}

const std::string* text_at(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  // Points into `object`, so the result is valid only while that Json lives unchanged. A value of
  // another type counts as missing.
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

std::string scope_of(const char* service, const char* key) {
  // Names the place a value is stored, for example "scrobbling.json/lastfm/secret". Protecting and
  // unprotecting must pass the same scope, so renaming a key here or in a setter affects values
  // already stored.
  return std::string("scrobbling.json/") + service + "/" + key;
}

}  // namespace

AccountStore::AccountStore(std::filesystem::path file, std::function<CredentialProtector&()> protector)
    : file_(std::move(file)), protector_(std::move(protector)) {}

Accounts AccountStore::load() const {
  std::lock_guard lock(file_mutex());
  const Json stored = read_file(file_);
  Accounts accounts;
  const auto unprotect = [this](const char* service, const char* key, const std::string& value) {
    return protector_().unprotect(scope_of(service, key), value);
  };
  if (stored.contains("listenbrainz")) {
    const Json& entry = stored["listenbrainz"];
    const std::string* user = text_at(entry, "user");
    const std::string* token = text_at(entry, "token");
    // An entry lacking one of its texts is treated as no account at all. The unreadable flag is
    // set only when the texts are there but reading the protected one fails.
    if (user && token) {
      try {
        accounts.listenbrainz = ListenBrainzAccount{*user, unprotect("listenbrainz", "token", *token),
                                                    entry.value("refused", false)};
      } catch (const std::exception&) {
        accounts.listenbrainz_unreadable = true;
      }
    }
  }
  if (stored.contains("lastfm")) {
    const Json& entry = stored["lastfm"];
    const std::string* user = text_at(entry, "user");
    const std::string* key = text_at(entry, "apiKey");
    const std::string* secret = text_at(entry, "secret");
    const std::string* session = text_at(entry, "sessionKey");
    if (user && key && secret && session) {
      // Both protected values must be readable: a failure in either leaves `lastfm` empty, so
      // there is never an account with only half its credentials.
      try {
        accounts.lastfm = LastFmAccount{*user,
                                        {*key, unprotect("lastfm", "secret", *secret)},
                                        unprotect("lastfm", "sessionKey", *session),
                                        entry.value("refused", false)};
      } catch (const std::exception&) {
        accounts.lastfm_unreadable = true;
      }
    }
  }
  return accounts;
}

std::vector<std::string> AccountStore::connected_names() const {
  std::lock_guard lock(file_mutex());
  const Json stored = read_file(file_);
  std::vector<std::string> names;
  for (const char* name : {"listenbrainz", "lastfm"}) {
    // Checks only that the entry is an object, so an account that `load` reports as unreadable is
    // still named here. A pending authorisation is not.
    if (stored.contains(name) && stored[name].is_object()) names.emplace_back(name);
  }
  return names;
}

void AccountStore::set_listenbrainz(const std::optional<ListenBrainzAccount>& account) {
  std::lock_guard lock(file_mutex());
  Json stored = read_file(file_);
  if (account) {
    // `protect` runs before the file is written, so if it throws, the stored account stays as it
    // was.
    stored["listenbrainz"] = {{"user", account->user},
                              {"token", protector_().protect(scope_of("listenbrainz", "token"), account->token)},
                              {"refused", account->refused}};
  } else {
    stored.erase("listenbrainz");
  }
  write_file_atomically(file_, json_text(stored, 2));
}

void AccountStore::set_lastfm(const std::optional<LastFmAccount>& account) {
  std::lock_guard lock(file_mutex());
  Json stored = read_file(file_);
  if (account) {
    stored["lastfm"] = {{"user", account->user},
                        {"apiKey", account->api.key},
                        {"secret", protector_().protect(scope_of("lastfm", "secret"), account->api.secret)},
                        {"sessionKey", protector_().protect(scope_of("lastfm", "sessionKey"), account->session_key)},
                        {"refused", account->refused}};
  } else {
    stored.erase("lastfm");
  }
  write_file_atomically(file_, json_text(stored, 2));
}

std::optional<LastFmPending> AccountStore::lastfm_pending() const {
  std::lock_guard lock(file_mutex());
  const Json stored = read_file(file_);
  if (!stored.contains("lastfmPending")) return std::nullopt;
  const Json& entry = stored["lastfmPending"];
  const std::string* key = text_at(entry, "apiKey");
  const std::string* secret = text_at(entry, "secret");
  const std::string* token = text_at(entry, "token");
  if (!key || !secret || !token) return std::nullopt;
  try {
    // The secret has its own scope here, apart from the one of the connected account. Once the
    // user has allowed access, `set_lastfm` takes the plain secret and protects it under the other
    // scope.
    return LastFmPending{{*key, protector_().unprotect(scope_of("lastfmPending", "secret"), *secret)}, *token};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void AccountStore::set_lastfm_pending(const std::optional<LastFmPending>& pending) {
  std::lock_guard lock(file_mutex());
  Json stored = read_file(file_);
  if (pending) {
    stored["lastfmPending"] = {{"apiKey", pending->api.key},
                               {"secret", protector_().protect(scope_of("lastfmPending", "secret"), pending->api.secret)},
                               {"token", pending->token}};
  } else {
    stored.erase("lastfmPending");
  }
  write_file_atomically(file_, json_text(stored, 2));
}

void AccountStore::mark_refused(std::string_view service) {
  std::lock_guard lock(file_mutex());
  Json stored = read_file(file_);
  const std::string key(service);
  // An account removed in the meantime is not created again just to hold the flag.
  if (!stored.contains(key) || !stored[key].is_object()) return;
  // Only the flag changes and the protected texts are written back as read, so this works even
  // when they cannot be unprotected. Storing an account with `refused` false clears it.
  stored[key]["refused"] = true;
  write_file_atomically(file_, json_text(stored, 2));
}

}  // namespace fenwa::scrobble
