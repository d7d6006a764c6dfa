// The engine hook: hands out the service's state and actions, and re-renders
// its component when that state changes. The playback position is not part of
// it: it changes four times a second, and only the components that show it
// read it, through `playbackClock` (see playbackClock.ts). Its mount effect
// starts the engine, the taskbar sync, the taskbar actions and deep links.

import { useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import { startDeepLinkHandling } from "../foundation/deepLinks";
import { createNowPlayingSync, listenNowPlayingRequests } from "../foundation/nowPlayingSync";
import { createTaskbarSync, listenTaskbarActions } from "../foundation/taskbarSync";
import { startEngine } from "./engine";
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

function stateOf(service: MusicKitService) {
  return {
    isReady: service.isReady,
    developerToken: service.developerToken,
    userToken: service.userToken,
    storefrontId: service.storefrontId,
    isAuthorized: service.isAuthorized,
    isPlaying: service.isPlaying,
    playbackStateName: service.playbackStateName,
    currentTrack: service.currentTrack,
    queueItems: service.queueItems,
    queuePosition: service.queuePosition,
    playbackDuration: service.playbackDuration,
    isSeeking: service.isSeeking,
    volume: service.volume,
    isHeadroomProtected: service.isHeadroomProtected,
    statusMessage: service.statusMessage,
    statusDescriptor: service.statusDescriptor,
    playbackCapability: service.playbackCapability,
    error: service.error,
    playbackMode: service.playbackMode,
    isStation: service.isStation,
    activeQueue: service.activeQueue,
    playbackSession: service.playbackSession,
    playbackClock: service as PlaybackClock,
  };
}

export type MusicKitState = ReturnType<typeof stateOf>;

// What each service last handed out: the state, the notifications seen, and
// the position then. A notification that only moved the position (a time
// report) answers the same state object, so React keeps the render; any other
// answers a new one, also when the change was made in place (the queue).
interface Handed {
  state: MusicKitState;
  seen: number;
  playbackTime: number;
}
const notifications = new WeakMap<MusicKitService, number>();
const handed = new WeakMap<MusicKitService, Handed>();

function currentState(service: MusicKitService): MusicKitState {
  const count = notifications.get(service) ?? 0;
  const last = handed.get(service);
  if (last && last.seen === count) return last.state;
  const next = stateOf(service);
  const timeReport =
    last !== undefined &&
    service.playbackTime !== last.playbackTime &&
    (Object.keys(next) as Array<keyof MusicKitState>).every((key) => Object.is(last.state[key], next[key]));
  const state = timeReport ? last.state : next;
  handed.set(service, { state, seen: count, playbackTime: service.playbackTime });
  return state;
}

export function useMusicKit(): MusicKitState & MusicKitActions {
  const service = startEngine();
  const actions = useMemo(() => actionsOf(service), [service]);
  const subscribe = useCallback(
    (listener: () => void) =>
      service.subscribe(() => {
        notifications.set(service, (notifications.get(service) ?? 0) + 1);
        listener();
      }),
    [service],
  );
  const state = useSyncExternalStore(subscribe, () => currentState(service));

  useEffect(() => {
    let mounted = true;
    const syncTaskbar = createTaskbarSync(service);
    const syncNowPlaying = createNowPlayingSync(service);
    const unsubscribe = service.subscribe(() => {
      syncTaskbar();
      syncNowPlaying();
    });
    syncTaskbar();
    syncNowPlaying();
    void service.init();
    const removers: Array<() => void> = [];
    const keep = (remove: (() => void) | null) => {
      if (!remove) return;
      if (mounted) removers.push(remove);
      else remove();
    };
    void listenTaskbarActions(service).then(keep);
    void listenNowPlayingRequests(service).then(keep);
    void startDeepLinkHandling((token) => service.setUserToken(token)).then(keep);
    return () => {
      mounted = false;
      unsubscribe();
      removers.forEach((remove) => remove());
    };
  }, [service]);

  return useMemo(() => ({ ...state, ...actions }), [state, actions]);
}
