#pragma once
// The cache of songs and playlists the UI has fetched from the catalogue.
// Every function holds the store's lock for its whole duration and throws
// StoreError with SQLite's message.
#include <optional>
#include <string>
#include <vector>

#include "host/db/library_store.h"
#include "host/db/records.h"

namespace fenwa {

// Most ids bound to one lookup statement.
inline constexpr std::size_t kIdsPerStatement = 500;

// Upserts the whole batch in one transaction (all or nothing); every row gets
// the same `updated_at`, the store's clock read once.
void save_tracks(LibraryStore& store, const std::vector<TrackRecord>& tracks);
std::optional<TrackRecord> get_track(LibraryStore& store, const std::string& id);
// The stored songs among `ids`, in the order of `ids`, each once.
std::vector<TrackRecord> get_tracks_by_ids(LibraryStore& store, const std::vector<std::string>& ids);

void save_playlists(LibraryStore& store, const std::vector<PlaylistRecord>& playlists);
// Every playlist, most recently written first.
std::vector<PlaylistRecord> get_playlists(LibraryStore& store);
std::optional<PlaylistRecord> get_playlist(LibraryStore& store, const std::string& id);

}  // namespace fenwa
