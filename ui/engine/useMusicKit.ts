// The engine hook: hands out the service's state and actions, and re-renders
// its component when the engine publishes a new snapshot of it. The playback
// position is not part of it: it changes four times a second, and only the
// components that show it subscribe to it, through `playbackClock` (see
// playbackClock.ts). Its mount effect starts the engine, the taskbar sync,
// the taskbar actions, the mini player's relay and deep links.

import { useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import { startDeepLinkHandling } from "../foundation/deepLinks";
import { listenMiniPlayerActions, publishMiniPlayerState } from "../foundation/miniPlayer";
import { createNowPlayingSync, listenNowPlayingRequests } from "../foundation/nowPlayingSync";
import { createTaskbarSync, listenTaskbarActions } from "../foundation/taskbarSync";
import { startEngine } from "./engine";
import type { EngineSnapshot } from "./engineSnapshot";
import type { MusicKitService } from "./musicKitService";
import type { PlaybackClock } from "./playbackClock";

function actionsOf(service: MusicKitService) {
  return {
    playSong: (songId: string) => service.playSong(songId),
    playAlbum: (...args: Parameters<MusicKitService["playAlbum"]>) => service.playAlbum(...args),
    playPlaylist: (...args: Parameters<MusicKitService["playPlaylist"]>) => service.playPlaylist(...args),
    playQueue: (...args: Parameters<MusicKitService["playQueue"]>) => service.playQueue(...args),
    playStation: (...args: Parameters<MusicKitService["playStation"]>) => service.playStation(...args),
    changeToQueueIndex: (position: number) => service.changeToQueueIndex(position),
    removeQueueItem: (position: number) => service.removeQueueItem(position),
    addToQueue: (...args: Parameters<MusicKitService["addToQueue"]>) => service.addToQueue(...args),
    moveQueueItem: (from: number, to: number) => service.moveQueueItem(from, to),
    clearQueue: () => service.clearQueue(),
    skipToNext: () => service.skipToNextItem(),
    skipToPrevious: () => service.skipToPreviousItem(),
    cyclePlaybackMode: () => service.cyclePlaybackMode(),
    setPlaybackMode: (...args: Parameters<MusicKitService["setPlaybackMode"]>) => service.setPlaybackMode(...args),
    fetchPersonalStations: () => service.fetchPersonalStations(),
    searchCatalog: (...args: Parameters<MusicKitService["searchCatalog"]>) => service.searchCatalog(...args),
    fetchSearchSuggestions: (term: string) => service.fetchSearchSuggestions(term),
    fetchAlbumDetails: (albumId: string) => service.fetchAlbumDetails(albumId),
    fetchArtistSongs: (...args: Parameters<MusicKitService["fetchArtistSongs"]>) => service.fetchArtistSongs(...args),
    fetchArtistAlbums: (artistId: string) => service.fetchArtistAlbums(artistId),
    fetchDualFlagships: () => service.fetchDualFlagships(),
    getCachedPlaylist: (playlistId: string) => service.getCachedPlaylist(playlistId),
    fetchFullPlaylist: (...args: Parameters<MusicKitService["fetchFullPlaylist"]>) => service.fetchFullPlaylist(...args),
    revalidatePlaylist: (...args: Parameters<MusicKitService["revalidatePlaylist"]>) => service.revalidatePlaylist(...args),
    fetchPlaylistDetails: (...args: Parameters<MusicKitService["fetchPlaylistDetails"]>) => service.fetchPlaylistDetails(...args),
    fetchUserPlaylists: () => service.fetchUserPlaylists(),
    createPlaylist: (...args: Parameters<MusicKitService["createPlaylist"]>) => service.createPlaylist(...args),
    addToPlaylist: (...args: Parameters<MusicKitService["addToPlaylist"]>) => service.addToPlaylist(...args),
    fetchSongAlbumId: (songId: string) => service.fetchSongAlbumId(songId),
    fetchSongRating: (songId: string) => service.fetchSongRating(songId),
    setSongRating: (songId: string, liked: boolean) => service.setSongRating(songId, liked),
    authorizeInApp: (language?: string) => service.openAuthWindow(language),
    pause: () => service.pause(),
    resume: () => service.resume(),
    seekTo: (seconds: number) => service.seekTo(seconds),
    setVolume: (value: number) => service.setVolume(value),
    saveVolume: (value?: number) => service.saveVolume(value),
    setHeadroomProtection: (enabled: boolean) => service.setHeadroomProtection(enabled),
    setUserToken: (token: string) => service.setUserToken(token),
    clearAuth: () => service.clearAuth(),
    reloadDeveloperToken: () => service.reloadDeveloperToken(),
  };
}

export type MusicKitActions = ReturnType<typeof actionsOf>;

export type MusicKitState = EngineSnapshot & {
  readonly playbackClock: PlaybackClock;
  /** Read when asked: a component that shows the position subscribes to `playbackClock` instead. */
  readonly playbackTime: number;
};

function handedOut(service: MusicKitService, snapshot: EngineSnapshot, actions: MusicKitActions) {
  const state = { ...snapshot, ...actions, playbackClock: service as PlaybackClock };
  return Object.defineProperty(state, "playbackTime", { enumerable: true, get: () => service.playbackTime }) as MusicKitState &
    MusicKitActions;
}

export function useMusicKit(): MusicKitState & MusicKitActions {
  const service = startEngine();
  const actions = useMemo(() => actionsOf(service), [service]);
  const subscribe = useCallback((listener: () => void) => service.subscribe(listener), [service]);
  const snapshot = useSyncExternalStore(subscribe, service.getSnapshot);

  useEffect(() => {
    let mounted = true;
    const syncTaskbar = createTaskbarSync(service.getSnapshot);
    const readNowPlaying = () => ({ ...service.getSnapshot(), playbackTime: service.playbackTime });
    const syncNowPlaying = createNowPlayingSync(readNowPlaying);
    const syncMiniPlayer = createNowPlayingSync(readNowPlaying, undefined, (report, isPlaying) =>
      publishMiniPlayerState({ ...report, isPlaying, at: Date.now() }),
    );
    const sync = () => {
      syncTaskbar();
      syncNowPlaying();
      syncMiniPlayer();
    };
    const unsubscribe = service.subscribe(sync);
    sync();
    void service.init();
    const removers: Array<() => void> = [];
    const keep = (remove: (() => void) | null) => {
      if (!remove) return;
      if (mounted) removers.push(remove);
      else remove();
    };
    void listenTaskbarActions(service).then(keep);
    void listenNowPlayingRequests(service).then(keep);
    void listenMiniPlayerActions(service).then(keep);
    void startDeepLinkHandling((token) => service.setUserToken(token)).then(keep);
    return () => {
      mounted = false;
      unsubscribe();
      removers.forEach((remove) => remove());
    };
  }, [service]);

  return useMemo(() => handedOut(service, snapshot, actions), [service, snapshot, actions]);
}
