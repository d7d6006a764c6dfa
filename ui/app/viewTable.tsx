/**
 * The main window's views, one entry each: the layout makes a panel of every
 * entry (in this order), the header a tab button of every entry with an
 * `order`, and the navigation's names come from here. A new view is one entry
 * (plus its texts); its props come from the layout through `ViewProps`.
 */
import type { ReactNode } from "react";
import { Clock3, Compass, LibraryBig, type LucideIcon } from "lucide-react";
import type { PlaylistSummary } from "../data/catalogTypes";
import type { MusicKitActions, MusicKitState } from "../engine/useMusicKit";
import type { TranslationTable } from "../foundation/i18n/zhHans";
import { BrowseView } from "../views/browse/BrowseView";
import { ArtistDetailView } from "../views/detail/ArtistDetailView";
import { PlaylistDetailView } from "../views/detail/PlaylistDetailView";
import { HistoryView } from "../views/history/HistoryView";
import { LyricsView } from "../views/lyrics/LyricsView";
import { PlaylistsView } from "../views/playlists/PlaylistsView";
import { SearchView } from "../views/search/SearchView";
import type { Navigation, SelectedArtist } from "./navigation";

/** What the layout hands every view: the engine hook, the selection, the layout's own state and its navigation actions. */
export interface ViewProps {
  mk: MusicKitState & MusicKitActions;
  selection: Navigation;
  /** Whether this view is the one on screen. */
  isActive: boolean;
  pinnedIds: string[];
  fetchPlaylists: () => Promise<PlaylistSummary[]>;
  /** The user's playlists as last loaded. */
  playlists: PlaylistSummary[];
  /** New Playlist… */
  openNewPlaylist: () => void;
  togglePin: (id: string) => void;
  /** The user's playlist the navigation selected, if it is in the loaded list. */
  selectedPlaylist: PlaylistSummary | undefined;
  submittedQuery: string;
  selectPlaylist: (id: string, isLibrary?: boolean) => void;
  selectAlbum: (id: string, keepArtist?: boolean) => void;
  selectArtist: (artist: SelectedArtist) => void;
  closeDetail: () => void;
  closeArtist: () => void;
  closeLyrics: () => void;
}

interface ViewBase {
  /** The view's name in the navigation and its panel's `data-panel`. */
  name: string;
  render: (props: ViewProps) => ReactNode;
}

/** A tab with a button in the header, at `order` among them, labelled by the `nav` text `label`. */
interface TabButtonEntry extends ViewBase {
  tab: true;
  order: number;
  icon: LucideIcon;
  label: keyof TranslationTable["nav"];
}

/** A tab reached otherwise (`tab`), or a view over the tabs. */
interface OtherEntry extends ViewBase {
  tab?: true;
  order?: undefined;
}

export const VIEWS = [
  {
    name: "browse",
    tab: true,
    order: 0,
    icon: Compass,
    label: "browse",
    render: ({ mk, selectPlaylist }) => (
      <BrowseView
        storefrontId={mk.storefrontId}
        onPlayStation={mk.playStation}
        onPlayPlaylist={(id, isLibrary, startIndex) => mk.playPlaylist(id, isLibrary, startIndex)}
        fetchDualFlagships={mk.fetchDualFlagships}
        fetchPersonalStations={mk.fetchPersonalStations}
        onSelectPlaylist={selectPlaylist}
      />
    ),
  },
  {
    name: "playlists",
    tab: true,
    order: 1,
    icon: LibraryBig,
    label: "playlists",
    render: ({ pinnedIds, playlists, fetchPlaylists, togglePin, selectPlaylist, openNewPlaylist }) => (
      <PlaylistsView
        playlists={playlists}
        pinnedIds={pinnedIds}
        fetchPlaylists={fetchPlaylists}
        onTogglePin={togglePin}
        onSelectPlaylist={selectPlaylist}
        onNewPlaylist={openNewPlaylist}
      />
    ),
  },
  {
    name: "history",
    tab: true,
    order: 2,
    icon: Clock3,
    label: "history",
    render: ({ mk, isActive }) => (
      <HistoryView onPlaySong={mk.playSong} currentTrackId={mk.currentTrack?.id ?? null} isActive={isActive} />
    ),
  },
  {
    // The search results: the tab the search box opens.
    name: "search",
    tab: true,
    render: ({ mk, selectAlbum, selectArtist, submittedQuery }) => (
      <SearchView
        onPlaySong={mk.playSong}
        onPlayAlbum={(id) => mk.playAlbum(id)}
        onSelectAlbum={(id) => selectAlbum(id)}
        onSelectArtist={selectArtist}
        search={mk.searchCatalog}
        currentTrackId={mk.currentTrack?.id ?? null}
        initialQuery={submittedQuery}
      />
    ),
  },
  {
    name: "playlist-detail",
    render: ({ mk, selection, selectedPlaylist, closeDetail }) =>
      selection.albumId !== null ? (
        <PlaylistDetailView
          playlistId={selection.albumId}
          isAlbum
          onBack={closeDetail}
          onPlayPlaylist={mk.playPlaylist}
          onPlayAlbum={mk.playAlbum}
          fetchDetails={mk.fetchAlbumDetails}
          currentTrackId={mk.currentTrack?.id ?? null}
          isPlaying={mk.isPlaying}
        />
      ) : (
        selection.playlist && (
          <PlaylistDetailView
            playlistId={selection.playlist.id}
            isLibrary={selection.playlist.isLibrary}
            isFavorites={selectedPlaylist?.isFavoritePlaylist ?? false}
            onBack={closeDetail}
            onPlayPlaylist={mk.playPlaylist}
            onPlayAlbum={mk.playAlbum}
            fetchDetails={mk.fetchPlaylistDetails}
            getCachedPlaylist={mk.getCachedPlaylist}
            fetchFullPlaylist={mk.fetchFullPlaylist}
            revalidatePlaylist={mk.revalidatePlaylist}
            currentTrackId={mk.currentTrack?.id ?? null}
            isPlaying={mk.isPlaying}
          />
        )
      ),
  },
  {
    name: "artist-detail",
    render: ({ mk, selection, selectAlbum, closeArtist }) =>
      selection.artist && (
        <ArtistDetailView
          artistId={selection.artist.id}
          artistName={selection.artist.name}
          artworkUrl={selection.artist.artworkUrl}
          genreNames={selection.artist.genreNames}
          fromSearch={selection.tab === "search"}
          onBack={closeArtist}
          onPlayQueue={mk.playQueue}
          onShuffle={(ids, start, tracks) => {
            mk.setPlaybackMode("shuffle");
            void mk.playQueue(ids, start, tracks);
          }}
          fetchArtistSongs={mk.fetchArtistSongs}
          fetchArtistAlbums={mk.fetchArtistAlbums}
          onSelectAlbum={(id) => selectAlbum(id, true)}
          onPlayAlbum={(id) => mk.playAlbum(id)}
          currentTrackId={mk.currentTrack?.id ?? null}
          isPlaying={mk.isPlaying}
        />
      ),
  },
  {
    name: "lyrics",
    render: ({ mk, selection, closeLyrics }) => (
      <LyricsView
        isOpen={selection.lyricsOpen}
        onClose={closeLyrics}
        currentTrack={mk.currentTrack}
        clock={mk.playbackClock}
        onSeek={mk.seekTo}
      />
    ),
  },
] as const satisfies readonly (TabButtonEntry | OtherEntry)[];

type ViewEntry = (typeof VIEWS)[number];

export type ViewName = ViewEntry["name"];

/** The views the navigation's tab can name. */
export type Tab = Extract<ViewEntry, { tab: true }>["name"];

type TabButton = Extract<ViewEntry, { order: number }>;

/** The header's tab buttons, in their order. */
export const TAB_BUTTONS: readonly TabButton[] = VIEWS.filter((view): view is TabButton => "order" in view).sort(
  (a, b) => a.order - b.order,
);

/** A view's place among the tab buttons, if it has one. */
export function tabOrder(name: ViewName): number | undefined {
  return TAB_BUTTONS.find((view) => view.name === name)?.order;
}
