import { useCallback, useEffect, useEffectEvent, useReducer, useRef, useState, type ReactNode } from "react";
import type { PlaylistSummary } from "../data/catalogTypes";
import { SongListsProvider } from "../data/songLists";
import { useBlockedSongs } from "../data/useBlockedSongs";
import { useLikedSongs } from "../data/useLikedSongs";
import { playbackSession } from "../engine/engine";
import { BrowserOpenError } from "../engine/browserOpenError";
import { OwnKeyPanel } from "../engine/OwnKeyPanel";
import { SignInScreen } from "../engine/SignInScreen";
import { useMusicKit } from "../engine/useMusicKit";
import { PlayerBar } from "../views/player/PlayerBar";
import { QueuePanel } from "../views/player/QueuePanel";
import { SongActionsProvider } from "../views/common/songActions";
import { SettingsModal } from "../views/settings/SettingsModal";
import { UpdateNotice } from "../views/settings/UpdateNotice";
import { rejectionText } from "../views/settings/updateFailure";
import { currentWindow, isInsideShell } from "../foundation/bridge";
import { AmbientBackdrop } from "../foundation/components/AmbientBackdrop";
import { ArtistNavigationProvider } from "../foundation/components/ArtistLink";
import { toast } from "../foundation/components/toast";
import { applyUpdate, takeHostNotices } from "../foundation/hostCommands";
import { openMiniPlayer } from "../foundation/miniPlayer";
import { onUpdateAvailable } from "../foundation/hostEvents";
import { formatStatus } from "../foundation/i18n/formatStatus";
import { useLocale } from "../foundation/i18n/useLocale";
import { getPinnedPlaylistIds, togglePinnedPlaylist } from "../foundation/pinnedPlaylists";
import { preferenceStore } from "../foundation/preferenceStore";
import { Header, showsWindowControls } from "./Header";
import { findArtistByName } from "./artistByName";
import { loadUserPlaylists, startLibrarySync } from "./librarySync";
import { initialNavigation, isSubViewActive, navigate, panelTransform, viewOf } from "./navigation";
import { PinnedSidebar } from "./PinnedSidebar";
import { useLayoutShortcuts } from "./useLayoutShortcuts";
import { useSongMenu } from "./useSongMenu";
import { VIEWS, type ViewName, type ViewProps } from "./viewTable";
import { WindowControls } from "./WindowControls";

function readPinnedIds(): string[] {
  try {
    return getPinnedPlaylistIds();
  } catch (error) {
    console.error("[getPinnedPlaylistIds error]", error);
    return [];
  }
}

/**
 * One view's panel: always mounted, shown when active and moved aside otherwise.
 * Once faded out it is hidden and its animations are held, so it draws nothing.
 */
function Panel({ name, active, previous, children }: { name: ViewName; active: ViewName; previous: ViewName; children: ReactNode }) {
  const isActive = name === active;
  return (
    <div
      data-panel={name}
      aria-hidden={!isActive}
      inert={!isActive}
      className={`absolute inset-0 transition-[opacity,transform,visibility] ease-fluid [transition-duration:340ms,360ms,340ms] ${
        isActive ? "z-10 opacity-100" : "pointer-events-none invisible opacity-0 [&_*]:[animation-play-state:paused]"
      }`}
      style={{ transform: isActive ? "none" : panelTransform(name, active, previous) }}
    >
      {children}
    </div>
  );
}

/** The main window's layout: header, pinned sidebar, the views, the player bar and the dialogs. */
export function DesktopLayout() {
  const mk = useMusicKit();
  const { language, t } = useLocale();
  const current = mk.currentTrack;
  const [songLists] = useState(startLibrarySync);
  const like = useLikedSongs(songLists.liked, current?.id);
  const block = useBlockedSongs(songLists.blocked, current?.id, current?.catalogId);
  const [nav, dispatch] = useReducer(navigate, initialNavigation);
  const [queueOpen, setQueueOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [searchText, setSearchText] = useState("");
  const [searchFocusRequest, setSearchFocusRequest] = useState(0);
  const [submittedQuery, setSubmittedQuery] = useState("");
  const [pinnedIds, setPinnedIds] = useState(readPinnedIds);
  const [userPlaylists, setUserPlaylists] = useState<PlaylistSummary[]>([]);
  const [availableUpdate, setAvailableUpdate] = useState<string | null>(null);
  const [updateDismissed, setUpdateDismissed] = useState(false);
  const [updating, setUpdating] = useState(false);
  const [updateError, setUpdateError] = useState<string | null>(null);
  const [views, setViews] = useState<{ current: ViewName; previous: ViewName }>({ current: "browse", previous: "browse" });
  const [lastArtwork, setLastArtwork] = useState<string | null>(null);
  const artistRequest = useRef(0);

  const view = viewOf(nav);
  if (view !== views.current) setViews({ current: view, previous: views.current });
  if (current?.artworkUrl && current.artworkUrl !== lastArtwork) setLastArtwork(current.artworkUrl);

  // The host's one-time notices, shown in the language of the moment they arrive.
  const showHostNotices = useEffectEvent((notices: string[]) => {
    if (notices.includes("local-cache-reset")) toast.warning(t.common.localCacheReset);
  });

  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let mounted = true;
    onUpdateAvailable((version) => setAvailableUpdate(version))
      .then((remove) => {
        if (mounted) unlisten = remove;
        else remove();
      })
      .catch((error: unknown) => console.error("[onUpdateAvailable error]", error));
    // The stored pins arrive with the preference file; read them again once it is loaded.
    preferenceStore
      .whenReady()
      .then(() => {
        if (mounted) setPinnedIds(readPinnedIds());
      })
      .catch((error: unknown) => console.error("[getPinnedPlaylistIds error]", error));
    if (isInsideShell()) {
      currentWindow.show().catch((error: unknown) => console.error("[getCurrentWindow.show error]", error));
      takeHostNotices()
        .then(showHostNotices)
        .catch((error: unknown) => console.warn("[takeHostNotices error]", error));
    }
    return () => {
      mounted = false;
      unlisten?.();
    };
  }, []);

  // The shell's playlist load: the list for the sidebar (and the playlists view), favourites synchronised.
  const fetchPlaylists = useCallback(
    (): Promise<PlaylistSummary[]> =>
      loadUserPlaylists().then(
        (list) => {
          setUserPlaylists(list);
          return list;
        },
        (error: unknown) => {
          console.error("[handleFetchPlaylists error]", error);
          throw error;
        },
      ),
    [],
  );

  const loadPlaylists = useEffectEvent(() => {
    fetchPlaylists().catch(() => {
      // Logged by the load itself; the previous list stays.
    });
  });

  // Whenever the account changes (also at mount when already signed in); the
  // load waits for the engine's developer token.
  useEffect(() => {
    if (mk.isAuthorized && mk.userToken) loadPlaylists();
  }, [mk.isAuthorized, mk.userToken]);

  const togglePlay = () => {
    if (mk.isPlaying) mk.pause();
    else if (current) mk.resume();
  };

  const showMiniPlayer = isInsideShell()
    ? () => openMiniPlayer().catch((e: unknown) => console.error("[openMiniPlayer error]", e))
    : undefined;

  useLayoutShortcuts({
    lyricsOpen: nav.lyricsOpen,
    queueOpen,
    settingsOpen,
    toggleLyrics: () => dispatch({ type: "lyrics", open: !nav.lyricsOpen }),
    closeLyrics: () => dispatch({ type: "lyrics", open: false }),
    closeQueue: () => setQueueOpen(false),
    closeSettings: () => setSettingsOpen(false),
    togglePlay,
    pause: () => mk.pause(),
    seekBy: (seconds) => {
      if (!current) return;
      const duration = mk.playbackDuration;
      const target = Math.max(0, mk.playbackClock.playbackTime + seconds);
      mk.seekTo(duration > 0 ? Math.min(target, duration) : target);
    },
    skipNext: () => mk.skipToNext(),
    skipPrevious: () => mk.skipToPrevious(),
    openMiniPlayer: showMiniPlayer,
    changeVolumeBy: (step) => {
      const volume = Math.round(Math.min(1, Math.max(0, mk.volume + step)) * 100) / 100;
      mk.setVolume(volume);
      mk.saveVolume(volume);
    },
    focusSearch: () => {
      // The search box is part of the header only while the lyrics are closed.
      dispatch({ type: "lyrics", open: false });
      setSearchFocusRequest((n) => n + 1);
    },
  });

  // An artist name (player bar, song rows, album header): its artist page, found in the catalogue.
  // One function for the whole run of a language, so the rows that show names do not re-render with the layout.
  const { searchCatalog } = mk;
  const openArtist = useCallback(
    (name: string) => {
      const request = ++artistRequest.current;
      findArtistByName(searchCatalog, name).then(
        (artist) => {
          if (request !== artistRequest.current) return;
          if (artist) dispatch({ type: "select-artist", artist });
          else toast.info(`${t.artist.notFoundPrefix}${name}`);
        },
        (error: unknown) => {
          console.error("[openArtist error]", error);
          if (request === artistRequest.current) toast.error(`${t.artist.notFoundPrefix}${name}`, { description: String(error) });
        },
      );
    },
    [searchCatalog, t],
  );

  const selectAlbum = useCallback((id: string, keepArtist?: boolean) => dispatch({ type: "select-album", id, keepArtist }), []);
  const songMenu = useSongMenu({ mk, t, playlists: userPlaylists, reloadPlaylists: fetchPlaylists, selectAlbum, openArtist });

  const statusText = formatStatus(mk.statusDescriptor, t.status);
  const signIn = () => mk.authorizeInApp(language);
  // From the settings: a browser that does not open leaves the address in a toast to copy.
  const signInFromSettings = () => {
    signIn().catch((error: unknown) => {
      console.error("[DesktopLayout] 打开登录页失败:", error);
      toast.error(t.auth.browserFailedNoAddress, { description: error instanceof BrowserOpenError ? error.url : String(error) });
    });
  };

  if (!mk.isAuthorized) {
    return (
      <SignInScreen
        onSignIn={signIn}
        onSubmitToken={mk.setUserToken}
        statusText={statusText}
        windowControls={showsWindowControls() ? <WindowControls /> : undefined}
        ownKey={isInsideShell() ? <OwnKeyPanel onChanged={mk.reloadDeveloperToken} /> : undefined}
      />
    );
  }

  const selectedPlaylist = nav.playlist ? userPlaylists.find((p) => p.id === nav.playlist?.id) : undefined;
  const backdrop = lastArtwork ?? nav.artist?.artworkUrl ?? selectedPlaylist?.artworkUrl ?? null;
  const subView = isSubViewActive(nav);

  const togglePin = (id: string) => {
    togglePinnedPlaylist(id)
      .then(setPinnedIds)
      .catch((error: unknown) => console.error("[togglePinnedPlaylist error]", error));
  };
  const submitSearch = (text: string) => {
    const trimmed = text.trim();
    if (!trimmed) return;
    setSearchText(trimmed);
    setSubmittedQuery(trimmed);
    dispatch({ type: "submit-search" });
  };
  const startUpdate = () => {
    setUpdating(true);
    setUpdateError(null);
    applyUpdate().catch((error: unknown) => {
      console.error("[DesktopLayout] 更新失败:", error);
      setUpdateError(rejectionText(error));
      setUpdating(false);
    });
  };
  const selectPlaylist = (id: string, isLibrary?: boolean) => dispatch({ type: "select-playlist", id, isLibrary });
  const viewProps: Omit<ViewProps, "isActive"> = {
    mk,
    selection: nav,
    pinnedIds,
    fetchPlaylists,
    togglePin,
    selectedPlaylist,
    submittedQuery,
    selectPlaylist,
    selectAlbum,
    playlists: userPlaylists,
    openNewPlaylist: songMenu.openNewPlaylist,
    selectArtist: (artist) => dispatch({ type: "select-artist", artist }),
    closeDetail: () => dispatch({ type: "close-detail" }),
    closeArtist: () => dispatch({ type: "close-artist" }),
    closeLyrics: () => dispatch({ type: "lyrics", open: false }),
  };

  return (
    <SongListsProvider value={songLists}>
      <SongActionsProvider value={songMenu.actions}>
      <ArtistNavigationProvider value={openArtist}>
        {/* Its own stacking context (isolate): the backdrop, drawn below everything else, then lies above this background. */}
        <div className="relative isolate flex h-screen w-screen flex-col overflow-hidden bg-app text-fg">
          <AmbientBackdrop artworkUrl={backdrop} playing={mk.isPlaying} />
          <Header
            currentTab={nav.tab}
            isSubViewActive={subView}
            isLyricsOpen={nav.lyricsOpen}
            onTabChange={(tab) => dispatch({ type: "tab", tab })}
            onOpenSettings={() => setSettingsOpen(true)}
            searchText={searchText}
            onSearchTextChange={setSearchText}
            onSearchSubmit={submitSearch}
            searchFocusRequest={searchFocusRequest}
            fetchSuggestions={mk.fetchSearchSuggestions}
            statusText={statusText}
          />

          <main className="relative min-h-0 flex-1">
            <PinnedSidebar
              playlists={userPlaylists}
              pinnedIds={pinnedIds}
              selectedId={nav.playlist?.id ?? null}
              hidden={nav.lyricsOpen}
              onSelect={(id) => dispatch({ type: "select-pinned", id })}
            />
            {VIEWS.map(({ name, render }) => (
              <Panel key={name} name={name} active={view} previous={views.previous}>
                {render({ ...viewProps, isActive: name === view })}
              </Panel>
            ))}
          </main>

          <div className="pointer-events-none absolute right-5 bottom-[104px] z-40">
            <QueuePanel
              isOpen={queueOpen}
              onClose={() => setQueueOpen(false)}
              currentTrack={current}
              isPlaying={mk.isPlaying}
              isStation={mk.isStation}
              playbackMode={mk.playbackMode}
              slices={playbackSession.getDisplaySlices()}
              onChangeToIndex={mk.changeToQueueIndex}
              onRemoveItem={mk.removeQueueItem}
              onMoveItem={mk.moveQueueItem}
              onClearQueue={mk.clearQueue}
            />
          </div>

          <div className="pointer-events-none absolute inset-x-4 bottom-4 z-40 flex justify-center">
            <div className="w-full max-w-[1400px]">
              <PlayerBar
                currentTrack={current}
                isPlaying={mk.isPlaying}
                clock={mk.playbackClock}
                playbackDuration={mk.playbackDuration}
                volume={mk.volume}
                playbackMode={mk.playbackMode}
                isStation={mk.isStation}
                isQueueOpen={queueOpen}
                isLyricsOpen={nav.lyricsOpen}
                queueLength={mk.queueItems.length}
                isLiked={like.isCurrentTrackLiked}
                onToggleLike={() => like.toggleCurrentTrackLike().catch((e: unknown) => console.error("[toggleSongLike error]", e))}
                isBlacklisted={block.isCurrentTrackBlacklisted}
                onToggleBlacklist={() =>
                  block.toggleCurrentTrackBlacklist().catch((e: unknown) => console.error("[toggleSongBlacklist error]", e))
                }
                onTogglePlay={togglePlay}
                onSkipNext={mk.skipToNext}
                onSkipPrevious={mk.skipToPrevious}
                onSeek={mk.seekTo}
                onVolumeChange={mk.setVolume}
                onVolumeCommit={mk.saveVolume}
                onCyclePlaybackMode={mk.cyclePlaybackMode}
                onToggleLyrics={() => dispatch({ type: "lyrics", open: !nav.lyricsOpen })}
                onToggleQueue={() => setQueueOpen((open) => !open)}
                onSleep={() => {
                  if (mk.isPlaying) void mk.pause();
                }}
                onOpenMiniPlayer={showMiniPlayer}
              />
            </div>
          </div>

          {availableUpdate && !updateDismissed && (
            <div className="absolute top-20 right-5 z-50">
              <UpdateNotice
                version={availableUpdate}
                onClose={() => setUpdateDismissed(true)}
                onUpdate={startUpdate}
                isUpdating={updating}
                error={updateError}
              />
            </div>
          )}

          <SettingsModal
            isOpen={settingsOpen}
            onClose={() => setSettingsOpen(false)}
            headroomEnabled={mk.isHeadroomProtected}
            onToggleHeadroom={mk.setHeadroomProtection}
            isAuthorized={mk.isAuthorized}
            storefrontId={mk.storefrontId}
            userToken={mk.userToken}
            onApplyToken={mk.setUserToken}
            onClearAuth={mk.clearAuth}
            onOpenAuthWeb={signInFromSettings}
            onOwnKeyChanged={isInsideShell() ? mk.reloadDeveloperToken : undefined}
            playback={mk.playbackCapability}
          />
          {songMenu.dialog}
        </div>
      </ArtistNavigationProvider>
      </SongActionsProvider>
    </SongListsProvider>
  );
}
