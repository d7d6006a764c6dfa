#pragma once
// The user's own lists: play history, favourites, blocked songs and the
// synchronisation markers. Every function holds the store's lock for its
// whole duration and throws StoreError with SQLite's message.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/db/library_store.h"
#include "host/db/records.h"

namespace fenwa {

// A play of the same song recorded this many seconds ago or later absorbs a new one.
inline constexpr std::int64_t kPlayWindowSeconds = 5;

inline constexpr std::uint32_t kDefaultHistoryLimit = 50;
inline constexpr std::uint32_t kMaxHistoryLimit = 100;
inline constexpr std::uint32_t kDefaultFavoritesLimit = 500;
inline constexpr std::uint32_t kMaxFavoritesLimit = 1000;

void record_play(LibraryStore& store, const PlayHistoryInput& play);
// Newest first; 50 rows without a limit, never more than 100.
std::vector<PlayHistoryRecord> get_history(LibraryStore& store, std::optional<std::uint32_t> limit);

// Upserts the batch in one transaction (all or nothing); never removes.
void save_favorites(LibraryStore& store, const std::vector<FavoriteRecord>& favorites);
// Removes every favourite whose id or catalogue id is `id`.
void remove_favorite(LibraryStore& store, const std::string& id);
// Every favourite's id, each followed by its catalogue id when that is set
// and not yet in the list.
std::vector<std::string> get_favorite_ids(LibraryStore& store);
// Newest first; 500 rows without a limit, never more than 1,000.
std::vector<FavoriteRecord> get_favorites(LibraryStore& store, std::optional<std::uint32_t> limit);

void set_sync_meta(LibraryStore& store, const std::string& key, const std::string& value);
std::optional<std::string> get_sync_meta(LibraryStore& store, const std::string& key);

// Blocks a song, or refreshes its details and blocking time when already blocked.
void add_to_blacklist(LibraryStore& store, const BlacklistInput& song);
void remove_from_blacklist(LibraryStore& store, const std::string& catalog_id);
// Newest first.
std::vector<std::string> get_blacklist_ids(LibraryStore& store);
std::vector<BlacklistRecord> get_blacklist(LibraryStore& store);

}  // namespace fenwa
