// The song menu's actions for every list of songs (queue, playlists, album,
// artist), their toasts in the UI's language, and the playlist dialog they
// and the playlists view open.
import { useMemo, useState, type ReactNode } from "react";
import type { PlaylistSummary } from "../data/catalogTypes";
import type { MusicKitActions } from "../engine/useMusicKit";
import type { QueueAddResult } from "../engine/playbackSession";
import { toast } from "../foundation/components/toast";
import type { TranslationTable } from "../foundation/i18n/zhHans";
import type { Track } from "../shared/trackTypes";
import { countText } from "../views/common/countText";
import { PlaylistDialog } from "../views/common/PlaylistDialog";
import type { SongActions } from "../views/common/songActions";

type Engine = Pick<
  MusicKitActions,
  "addToQueue" | "createPlaylist" | "addToPlaylist" | "fetchSongAlbumId" | "fetchAlbumDetails" | "fetchPlaylistDetails"
>;

export interface SongMenuOptions {
  mk: Engine;
  t: TranslationTable;
  playlists: PlaylistSummary[];
  /** Loads the user's playlists again (after a change). */
  reloadPlaylists: () => Promise<unknown>;
  selectAlbum: (id: string) => void;
  openArtist: (name: string) => void;
}

/** What the toast names: the song's title, or the number of songs. */
export function songsText(t: TranslationTable, tracks: readonly Track[]): string {
  return tracks.length === 1 ? tracks[0].title : countText(t.queue.songsCountPrefix, tracks.length, t.queue.songsCountSuffix);
}

/** The toast of a Play Next or Add to Queue; `name` is what it names (the songs' title or count by default). */
export function showQueueResult(
  t: TranslationTable,
  result: QueueAddResult,
  given: readonly Track[],
  where: "next" | "end",
  name = songsText(t, given),
): void {
  if (result.kind === "station") toast.warning(t.player.stationModeLock);
  else if (result.kind === "blocked") toast.warning(t.songMenu.allBlocked);
  else toast.success(`${where === "next" ? t.songMenu.playingNextPrefix : t.songMenu.addedToQueuePrefix}${name}`);
}

const editable = (playlist: PlaylistSummary) => playlist.canEdit && !playlist.isFavoritePlaylist;

export function useSongMenu({ mk, t, playlists, reloadPlaylists, selectAlbum, openArtist }: SongMenuOptions): {
  actions: SongActions;
  openNewPlaylist: () => void;
  dialog: ReactNode;
} {
  const [target, setTarget] = useState<{ tracks: Track[]; startWithNew: boolean } | null>(null);
  // The engine's actions are made once per run, so the lists' context changes only with the language.
  const { addToQueue, fetchSongAlbumId, fetchAlbumDetails, fetchPlaylistDetails } = mk;

  const actions = useMemo<SongActions>(() => {
    const queueFailed = (error: unknown) => {
      console.error("[addToQueue error]", error);
      toast.error(t.songMenu.queueFailed, { description: String(error) });
    };
    const queue = (tracks: Track[], where: "next" | "end", name?: string) => {
      addToQueue(tracks, where).then((result) => showQueueResult(t, result, tracks, where, name), queueFailed);
    };
    return {
      playNext: (tracks) => queue(tracks, "next"),
      addToQueue: (tracks) => queue(tracks, "end"),
      queueCollection: (collection, where) => {
        const details =
          collection.kind === "album" ? fetchAlbumDetails(collection.id) : fetchPlaylistDetails(collection.id, collection.isLibrary);
        details.then(({ tracks }) => {
          if (tracks.length === 0) toast.info(t.songMenu.noSongs);
          else queue(tracks, where, collection.name);
        }, queueFailed);
      },
      addToPlaylist: (tracks) => setTarget({ tracks, startWithNew: false }),
      goToAlbum: (track) => {
        fetchSongAlbumId(track.catalogId || track.id).then(
          (id) => (id ? selectAlbum(id) : toast.info(t.songMenu.albumNotFound)),
          (error: unknown) => {
            console.error("[goToAlbum error]", error);
            toast.error(t.songMenu.albumNotFound, { description: String(error) });
          },
        );
      },
      goToArtist: openArtist,
    };
  }, [addToQueue, fetchSongAlbumId, fetchAlbumDetails, fetchPlaylistDetails, t, selectAlbum, openArtist]);

  const changed = (text: string) => {
    setTarget(null);
    toast.success(text);
    reloadPlaylists().catch(() => {
      // Logged by the load; the list comes with the next one.
    });
  };
  const failed = (title: string) => (error: unknown) => {
    console.error(`[${title}]`, error);
    toast.error(title, { description: String(error) });
    throw error;
  };

  const dialog = target && (
    <PlaylistDialog
      playlists={playlists.filter(editable)}
      startWithNew={target.startWithNew}
      onClose={() => setTarget(null)}
      onCreate={(name) =>
        mk.createPlaylist(name, target.tracks).then(
          (created) => changed(`${t.playlistEdit.createdPrefix}${created.name}`),
          failed(t.playlistEdit.createFailed),
        )
      }
      onAdd={(playlist) =>
        mk.addToPlaylist(playlist.id, target.tracks).then(
          () => changed(`${t.playlistEdit.addedToPrefix}${playlist.name}`),
          failed(t.playlistEdit.addFailed),
        )
      }
    />
  );

  return { actions, openNewPlaylist: () => setTarget({ tracks: [], startWithNew: true }), dialog };
}
