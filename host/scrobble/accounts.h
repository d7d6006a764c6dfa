#pragma once
// The user's scrobbling accounts, kept by the host in scrobbling.json of the
// local data folder (0600, outside the UI's key-value store): user names and
// the Last.fm API key in readable form, the ListenBrainz token, the Last.fm
// API secret and session key protected with the credential protector, and a
// Last.fm authorisation under way.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/scrobble/lastfm.h"
#include "host/platform/credential_protector.h"

namespace fenwa::scrobble {

struct ListenBrainzAccount {
  std::string user;
  std::string token;
  bool refused = false;  // the service refused the token since; the user connects again
};

struct LastFmAccount {
  std::string user;
  lastfm::ApiKey api;
  std::string session_key;
  bool refused = false;
};

// A Last.fm authorisation under way: the key and the request token the user
// is asked to allow (kept, so that it outlives a restart).
struct LastFmPending {
  lastfm::ApiKey api;
  std::string token;
};

struct Accounts {
  std::optional<ListenBrainzAccount> listenbrainz;
  std::optional<LastFmAccount> lastfm;
  // An account whose protected values can no longer be read counts as not
  // connected; these name them, so that settings can say so.
  bool listenbrainz_unreadable = false;
  bool lastfm_unreadable = false;
};

class AccountStore {
 public:
  AccountStore(std::filesystem::path file, std::function<CredentialProtector&()> protector);

  // The stored accounts; a missing or damaged file holds none.
  Accounts load() const;
  // The services with a stored account, without reading their protected values.
  std::vector<std::string> connected_names() const;
  // Replaces one account (nullopt removes it). Throws std::runtime_error
  // (protection or the file) with a message that never holds a credential.
  void set_listenbrainz(const std::optional<ListenBrainzAccount>& account);
  void set_lastfm(const std::optional<LastFmAccount>& account);
  std::optional<LastFmPending> lastfm_pending() const;
  void set_lastfm_pending(const std::optional<LastFmPending>& pending);
  // Marks a stored account as refused by its service.
  void mark_refused(std::string_view service);

 private:
  std::filesystem::path file_;
  std::function<CredentialProtector&()> protector_;
};

}  // namespace fenwa::scrobble
