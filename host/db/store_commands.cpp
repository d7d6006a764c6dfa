/*
 * Registers the db_* commands and joins each one to the library store functions that do its work.
 * A command built by store_command takes its arguments as checked Json, and its body runs through
 * on_store, which finds the open store and turns a StoreError into a CommandError. Commands that
 * carry a whole list also get a direct reader, which builds the records straight from the JsonNode
 * and then runs the same body. Lookups answer with Json made from the records, while commands that
 * only write answer null.
 */
#include "host/db/store_commands.h"

#include <limits>

#include "host/app_state.h"
#include "host/db/personal_lists.h"
#include "host/db/record_reader.h"
#include "host/json_document.h"
#include "host/db/track_cache.h"

namespace fenwa {
namespace {

using StoreBody = std::function<Json(const Json& args, LibraryStore& store)>;

// Runs `body` on the application's store; a database failure answers
// SQLite's message text, after the reason when the store is read-only.
template <typename Body>
Json on_store(CallContext& context, Body&& body) {
  // Null while no database is open; that is answered before the try block, since no store exists
  // to ask about read_only().
  LibraryStore* store = context.app.store.get();
  if (!store) throw CommandError("本地数据库未打开");
  try {
    return body(*store);
  } catch (const StoreError& error) {
    // The store is asked only after a failure, so reads on a read-only store work as usual and
    // just the failing command gets the longer message.
    if (store->read_only()) {
      throw CommandError(std::string("本地数据库以只读方式打开（数据文件夹不可写）/ the local database is open read-only "
                                     "(the data folder cannot be written): ") + error.what());
    }
    throw CommandError(error.what());
  }
}

// A main command that works on the application's store.
Command store_command(std::string name, std::vector<Param> params, StoreBody body) {
  // The body is moved into the closure and lives as long as the command. The inner lambda can
  // capture by reference because on_store calls it before returning.
  return {std::move(name), Runs::Main, std::move(params),
          [body = std::move(body)](const Json& args, CallContext& context) -> Json {
            return on_store(context, [&](LibraryStore& store) { return body(args, store); });
          }};
}

// The same with a direct reading of its one bulk argument `key` (a list).
template <typename Item>
Command bulk_store_command(std::string name, std::string key, ArgCheck check,
                           std::optional<std::vector<Item>> (*read)(const JsonNode&),
                           std::function<Json(std::vector<Item>, LibraryStore&)> body) {
  // `key` is copied here, not moved, because the parameter and both closures each need it. This
  // ordinary path converts the list from Json that has been built in full.
  Command command = store_command(std::move(name), {{key, std::move(check)}},
                                  [key, body](const Json& args, LibraryStore& store) {
                                    return body(args.at(key).get<std::vector<Item>>(), store);
                                  });
  // The second path to the same body. It returns nullopt when the argument is missing or `read`
  // cannot take the list, in both cases before the store is touched, so nothing has been written
  // by then.
  command.direct = [key, read, body](const JsonNode& args, CallContext& context) -> std::optional<Json> {
    const std::optional<JsonNode> list = member_of(args, key);
    if (!list) return std::nullopt;
    std::optional<std::vector<Item>> items = read(*list);
    if (!items) return std::nullopt;
    // Moving the list out is sound because on_store calls the lambda at most once.
    return on_store(context, [&](LibraryStore& store) { return body(std::move(*items), store); });
  };
  return command;
}

// Starts from an explicit array so that no songs answer as [] and not as null. The records are
// taken by value and moved one by one into their Json, which spares a copy of their texts.
Json tracks_answer(std::vector<TrackRecord> tracks) {
  Json answer = Json::array();
  answer.get_ref<Json::array_t&>().reserve(tracks.size());
  for (TrackRecord& track : tracks) answer.push_back(record_json(std::move(track)));
  return answer;
}

// The upper bound is the largest uint32_t, 4294967295, so a number inside this range passes
// through the conversion in limit_of unchanged.
Param limit_param() { return {"limit", arg::integer(0, std::numeric_limits<std::uint32_t>::max()), true}; }

// Null becomes nullopt, which stays distinct from a limit of 0. The key itself has to be present,
// if only as null, because at() throws for a missing one.
std::optional<std::uint32_t> limit_of(const Json& args) {
  const Json& limit = args.at("limit");
  if (limit.is_null()) return std::nullopt;
  return limit.get<std::uint32_t>();
}

// Throws when the key is missing or holds something other than text, so `key` must repeat the
// spelling of an arg::string() parameter of the same command.
std::string text_arg(const Json& args, const char* key) { return args.at(key).get<std::string>(); }

}  // namespace

// Argument names appear twice in an entry, once in its parameter list and once where the body
// reads them; both have to change together.
void add_store_commands(CommandTable& table) {
  // Cache of songs and playlists.
  table.add(bulk_store_command<TrackRecord>("db_save_tracks", "tracks", arg::array_of(arg::record_of<TrackRecord>()),
                                            read_records<TrackRecord>,
                                            [](std::vector<TrackRecord> tracks, LibraryStore& store) -> Json {
                                              // The batch is one transaction: if the last of 200
                                              // songs fails, none of them is stored and the
                                              // command answers with the error.
                                              save_tracks(store, tracks);
                                              return nullptr;
                                            }));
  table.add(store_command("db_get_track", {{"id", arg::string()}}, [](const Json& args, LibraryStore& store) {
    // An unknown id is no error: get_track returns an empty optional for it.
    return or_null(get_track(store, text_arg(args, "id")));
  }));
  table.add(bulk_store_command<std::string>("db_get_tracks_by_ids", "ids", arg::array_of(arg::string()), read_strings,
                                            [](std::vector<std::string> ids, LibraryStore& store) {
                                              // The answer can be shorter than the request, so
                                              // callers must match songs by id and not by
                                              // position: asking for a, b, a with b not stored
                                              // gives just a.
                                              return tracks_answer(get_tracks_by_ids(store, ids));
                                            }));
  table.add(bulk_store_command<PlaylistRecord>(
      "db_save_playlists", "playlists", arg::array_of(arg::record_of<PlaylistRecord>()), read_records<PlaylistRecord>,
      [](std::vector<PlaylistRecord> playlists, LibraryStore& store) -> Json {
        // Stored all or nothing, like the songs above.
        save_playlists(store, playlists);
        return nullptr;
      }));
  table.add(store_command("db_get_playlists", {},
                          [](const Json&, LibraryStore& store) { return Json(get_playlists(store)); }));
  table.add(store_command("db_get_playlist", {{"id", arg::string()}}, [](const Json& args, LibraryStore& store) {
    return or_null(get_playlist(store, text_arg(args, "id")));
  }));

  // Personal lists.
  table.add(store_command("db_record_play", {{"record", arg::record_of<PlayHistoryInput>()}},
                          [](const Json& args, LibraryStore& store) -> Json {
                            // The body reads the same type that the parameter check names,
                            // PlayHistoryInput, so a change of type has to be made in both places.
                            record_play(store, args.at("record").get<PlayHistoryInput>());
                            return nullptr;
                          }));
  table.add(store_command("db_get_history", {limit_param()}, [](const Json& args, LibraryStore& store) {
    // The optional limit is handed on as it is; what nullopt means is left to get_history.
    return Json(get_history(store, limit_of(args)));
  }));
  table.add(bulk_store_command<FavoriteRecord>(
      "db_save_favorites", "favorites", arg::array_of(arg::record_of<FavoriteRecord>()), read_records<FavoriteRecord>,
      [](std::vector<FavoriteRecord> favorites, LibraryStore& store) -> Json {
        save_favorites(store, favorites);
        return nullptr;
      }));
  table.add(store_command("db_add_favorite", {{"favorite", arg::record_of<FavoriteRecord>()}},
                          [](const Json& args, LibraryStore& store) -> Json {
                            // A single favorite goes through the same function as the bulk
                            // command, as a list of one, so both are stored by the same rules.
                            save_favorites(store, {args.at("favorite").get<FavoriteRecord>()});
                            return nullptr;
                          }));
  table.add(store_command("db_remove_favorite", {{"id", arg::string()}},
                          [](const Json& args, LibraryStore& store) -> Json {
                            remove_favorite(store, text_arg(args, "id"));
                            return nullptr;
                          }));
  table.add(store_command("db_get_favorite_ids", {},
                          [](const Json&, LibraryStore& store) { return Json(get_favorite_ids(store)); }));
  table.add(store_command("db_get_favorites", {limit_param()}, [](const Json& args, LibraryStore& store) {
    return Json(get_favorites(store, limit_of(args)));
  }));
  table.add(store_command("db_get_sync_meta", {{"key", arg::string()}}, [](const Json& args, LibraryStore& store) {
    return or_null(get_sync_meta(store, text_arg(args, "key")));
  }));
  table.add(store_command("db_set_sync_meta", {{"key", arg::string()}, {"value", arg::string()}},
                          [](const Json& args, LibraryStore& store) -> Json {
                            // Both arguments are text, so swapping them would still compile; the
                            // key comes first.
                            set_sync_meta(store, text_arg(args, "key"), text_arg(args, "value"));
                            return nullptr;
                          }));
  table.add(store_command("db_add_to_blacklist", {{"record", arg::record_of<BlacklistInput>()}},
                          [](const Json& args, LibraryStore& store) -> Json {
                            add_to_blacklist(store, args.at("record").get<BlacklistInput>());
                            return nullptr;
                          }));
  table.add(store_command("db_remove_from_blacklist", {{"catalogId", arg::string()}},
                          [](const Json& args, LibraryStore& store) -> Json {
                            // The argument is spelled catalogId, in camel case, and the lookup is
                            // case-sensitive.
                            remove_from_blacklist(store, text_arg(args, "catalogId"));
                            return nullptr;
                          }));
  table.add(store_command("db_get_blacklist_ids", {},
                          [](const Json&, LibraryStore& store) { return Json(get_blacklist_ids(store)); }));
  table.add(store_command("db_get_blacklist", {},
                          [](const Json&, LibraryStore& store) { return Json(get_blacklist(store)); }));
}

}  // namespace fenwa
