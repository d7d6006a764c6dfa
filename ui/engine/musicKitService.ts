// The one object that owns what the MusicKit SDK needs before it can play:
// the developer token, the user's music user token, the storefront and the
// configured instance. It is the facade through which views reach the player.

import { isInsideShell, openUrl } from "../foundation/bridge";
import { tokenServiceBase } from "../foundation/config";
import { apiFetchAlbumDetails, apiFetchSongAlbumId } from "../data/albums";
import { apiAddTracksToLibraryPlaylist, apiCreateLibraryPlaylist } from "../data/libraryPlaylistEdits";
import { apiFetchArtistAlbums, apiFetchArtistSongs } from "../data/artists";
import type { AlbumSummary, ArtistSongsPage, DualFlagships, PlaylistDetails, PlaylistSummary, SearchOptions, SearchResults } from "../data/catalogTypes";
import { apiGetCachedPlaylistDetails } from "../data/playlistCache";
import { apiFetchAndCacheFullPlaylist, apiFetchDualFlagships, apiRevalidatePlaylist } from "../data/playlists";
import { apiFetchSongRating, apiSetSongDislike, apiSetSongRating } from "../data/ratings";
import { apiFetchSearchSuggestions, apiSearchCatalog, emptySearchResults } from "../data/search";
import { apiFetchPersonalStations, isDiscoveryStationName } from "../data/stations";
import { apiFetchUserPlaylists } from "../data/userPlaylists";
import { setApiProblemReporter, setDeveloperTokenRefresher } from "../data/webApi";
import { dbGetPlaylists } from "../foundation/db";
import { formatStatus, type StatusDescriptor } from "../foundation/i18n/formatStatus";
import { PreferenceKeys } from "../foundation/preferenceKeys";
import { preferenceStore } from "../foundation/preferenceStore";
import { beginSignIn } from "../foundation/signInState";
import { applyAudioQuality } from "./audioQuality";
import { prewarmPlayReady, setDrmErrorReporter, setDrmGrantListener, WIDEVINE, type DrmErrorRecord } from "./drm";
import { bindLicenceFallback, type LicenceProblem } from "./licenceFallback";
import { describePlayback, type PlaybackCapability } from "./playbackCapability";
import { errorText } from "./playbackErrors";
import { BrowserOpenError } from "./browserOpenError";
import { nextSnapshot, type EngineSnapshot } from "./engineSnapshot";
import { closeOwnKeyLogin, getOwnKey, openOwnKeyLogin, signOwnDeveloperToken } from "../foundation/ownKeyCommands";
import {
  applyStorefront,
  configureMusicKit,
  developerTokenExpired,
  fetchDeveloperToken,
  loadMusicKitScript,
  requestUserStorefront,
  waitForMusicKit,
} from "./musicKitSetup";
import type { MusicKitInstance } from "./musicKitTypes";
import { MusicPlayerController } from "./musicPlayerController";
import type { PlaybackSessionManager, QueueAddResult } from "./playbackSession";
import { browserRecoveryEnvironment, takeRecoverySnapshot, type RecoveryEnvironment } from "./recovery";
import type { PlaybackMode, Station, Track } from "../shared/trackTypes";

export const DEVELOPER_TOKEN_MISSING = "开发者凭据未就绪";
export const USER_NOT_SIGNED_IN = "用户未登录或凭据未就绪";
/** The first wait before a failed `init` is tried again; it doubles each time up to the cap. */
export const INIT_RETRY_FIRST_MS = 2000;
export const INIT_RETRY_MAX_MS = 60_000;

function storedString(key: string): string | null {
  const value = preferenceStore.get(key);
  return typeof value === "string" && value !== "" ? value : null;
}

async function storedStringAsync(key: string): Promise<string | null> {
  const value = await preferenceStore.getAsync(key);
  return typeof value === "string" && value !== "" ? value : null;
}

function existingInstance(): MusicKitInstance | undefined {
  try {
    return window.MusicKit?.getInstance();
  } catch {
    return undefined;
  }
}

function stationType(name: string): Station["type"] {
  return isDiscoveryStationName(name) ? "discovery" : "personal";
}

export interface ServiceOptions {
  recovery?: RecoveryEnvironment;
  /** The first retry delay of a failed `init` (tests shorten it). */
  initRetryFirstMs?: number;
  /** Shows a recognised DRM failure to the user. */
  showDrmError?: (record: DrmErrorRecord) => void;
  /** Shows a refused licence or a failed key system (`status`: its status line). */
  showLicenceProblem?: (status: StatusDescriptor, problem: LicenceProblem) => void;
}

const READY_PREVIEW_STATUS = {
  installCdm: "engineReadyPreviewOnly",
  useChromium: "engineReadyPreviewOnlyWebView",
  cdmDidNotLoad: "engineReadyPreviewOnlyCdmFailed",
} as const;

// One object each, so that a re-read status is the same value (renders compare them).
const PLAYING_FULL_LENGTH: StatusDescriptor = { key: "playingFullLength" };
const PLAYING_PREVIEW: StatusDescriptor = { key: "playingPreview" };

function licenceProblemStatus(problem: LicenceProblem): StatusDescriptor {
  const base = problem.cause === "refused" ? "licenceRefused" : "keySystemFailed";
  const detail = problem.status !== null ? `status ${problem.status}` : problem.message;
  return { key: problem.asPreview ? base : `${base}Skipped`, params: { detail } };
}

export class MusicKitService {
  private readonly listeners = new Set<() => void>();
  isInitializing = false;
  isReady = false;
  readonly player: MusicPlayerController;
  developerToken: string | null;
  userToken: string | null;
  storefrontId: string;
  isAuthorized: boolean;
  cachedPersonalStations: Station[] | null = null;
  cachedDualFlagships: { storefrontId: string; data: DualFlagships } | null = null;
  /** The key system the web view offers (null: none, previews only); undefined until `init` asked. */
  keySystem: string | null | undefined = undefined;
  /** The key system the web view granted the SDK, once it asked. */
  private grantedKeySystem: string | null = null;
  /** The track a licence was last applied for: it plays full length. */
  private licensedTrackId: string | null = null;
  /** The track whose licence was refused (or whose key system failed), with its status. */
  private licenceProblem: { trackId: string | null; status: StatusDescriptor } | null = null;
  private capability: PlaybackCapability | null = null;
  private snapshot: EngineSnapshot | undefined;

  private readonly recovery: RecoveryEnvironment;
  private readonly showLicenceProblem: ServiceOptions["showLicenceProblem"];
  private initRun: Promise<void> | null = null;
  /** Why the last `init` failed, shown with the calls that needed it. */
  private initError: string | null = null;
  private initRetryTimer: ReturnType<typeof setTimeout> | null = null;
  private initRetryDelay: number;
  private readonly initRetryFirstMs: number;
  private tokenRefresh: Promise<string> | null = null;

  constructor(session: PlaybackSessionManager, options: ServiceOptions = {}) {
    this.recovery = options.recovery ?? browserRecoveryEnvironment;
    this.initRetryFirstMs = options.initRetryFirstMs ?? INIT_RETRY_FIRST_MS;
    this.initRetryDelay = this.initRetryFirstMs;
    setDeveloperTokenRefresher((rejected) => this.refreshDeveloperToken(rejected));
    setApiProblemReporter((problem) => {
      const shown = this.player.statusDescriptor;
      if (typeof shown === "string" || shown.key !== problem) this.player.setStatus({ key: problem });
    });
    
    this.player = new MusicPlayerController(this.notify, session, { recovery: this.recovery });
    setDrmErrorReporter((record) => {
      this.player.showPlaybackError(record.summary);
      options.showDrmError?.(record);
    });
    setDrmGrantListener({
      keySystemGranted: (keySystem) => {
        this.grantedKeySystem = keySystem;
        this.notify();
      },
      licenceApplied: () => {
        this.licensedTrackId = this.player.currentTrack?.id ?? null;
        this.notify();
      },
    });
    this.showLicenceProblem = options.showLicenceProblem;
    this.userToken = storedString(PreferenceKeys.musicUserToken);
    this.storefrontId = storedString(PreferenceKeys.userStorefront) ?? "us";
    this.developerToken = storedString(PreferenceKeys.developerToken);
    this.isAuthorized = this.userToken !== null;
    // The audio quality setting reaches the running engine.
    preferenceStore.subscribe(() => applyAudioQuality(this.player.instance));
  }

  subscribe(callback: () => void): () => void {
    this.listeners.add(callback);
    return () => {
      this.listeners.delete(callback);
    };
  }

  readonly notify = (): void => {
    this.snapshot = this.takeSnapshot();
    for (const listener of [...this.listeners]) listener();
  };

  /** The engine's state as of the last notification; the same object until something in it changes. */
  readonly getSnapshot = (): EngineSnapshot => (this.snapshot ??= this.takeSnapshot());

  /** Seconds into the current track: the playback clock's reading (not part of the snapshot). */
  get playbackTime(): number {
    return this.player.playbackTime;
  }

  private takeSnapshot(): EngineSnapshot {
    const player = this.player;
    const statusDescriptor = this.shownStatus();
    return nextSnapshot(this.snapshot, {
      isReady: this.isReady,
      developerToken: this.developerToken,
      userToken: this.userToken,
      storefrontId: this.storefrontId,
      isAuthorized: this.isAuthorized,
      isPlaying: player.isPlaying,
      playbackStateName: player.playbackStateName,
      currentTrack: player.currentTrack,
      queueItems: player.queueItems,
      queuePosition: player.queuePosition,
      playbackDuration: player.playbackDuration,
      isSeeking: player.isSeeking,
      volume: player.volume,
      isHeadroomProtected: player.isHeadroomProtected,
      statusDescriptor,
      statusMessage: formatStatus(statusDescriptor),
      playbackCapability: this.capabilityNow(),
      error: player.error,
      playbackMode: player.playbackMode,
      isStation: player.isStation,
      playbackSession: player.session,
    });
  }

  /** The player's status; while a song plays, it also says whether in full or as a preview, and why. */
  private shownStatus(): StatusDescriptor {
    const status = this.player.statusDescriptor;
    if (typeof status === "string" || status.key !== "playing") return status;
    const trackId = this.player.currentTrack?.id ?? null;
    if (trackId !== null && trackId === this.licensedTrackId) return PLAYING_FULL_LENGTH;
    if (this.licenceProblem && this.licenceProblem.trackId === trackId) return this.licenceProblem.status;
    return PLAYING_PREVIEW;
  }

  /** What this web view can play; the same object until something in it changes. */
  private capabilityNow(): PlaybackCapability {
    const keySystem = this.grantedKeySystem ?? this.keySystem ?? null;
    if (!this.capability || this.capability.keySystem !== keySystem) this.capability = describePlayback(keySystem);
    return this.capability;
  }

  private onLicenceProblem(problem: LicenceProblem): void {
    const trackId = this.player.currentTrack?.id ?? null;
    const status = licenceProblemStatus(problem);
    if (trackId === this.licensedTrackId) this.licensedTrackId = null;
    this.licenceProblem = { trackId, status };
    this.player.setStatus(status);
    this.showLicenceProblem?.(status, problem);
  }

  /**
   * Without a key system only previews play: the status says so and how to
   * get full length (a CDM for this machine, the Chromium engine, or a CDM
   * that loads). Widevine is the key system on Linux, so there the signed-in
   * status says that full-length playback is ready.
   */
  private readyStatus(): StatusDescriptor {
    const storefront = this.storefrontId.toUpperCase();
    const { nextStep } = this.capabilityNow();
    if (nextStep !== "none") return { key: READY_PREVIEW_STATUS[nextStep], params: { storefront } };
    if (!this.isAuthorized) return { key: "engineReadyWaitAuth", params: { storefront } };
    return { key: this.keySystem === WIDEVINE ? "engineReadyFullLength" : "engineReadyAuth", params: { storefront } };
  }

  /**
   * Starts the engine; never throws. While it runs, a second call shares it.
   * A failure is retried by itself after a delay that doubles each time (up
   * to a minute), and at once by the next call (a view's Retry).
   */
  init(): Promise<void> {
    if (this.isReady) return Promise.resolve();
    if (this.initRetryTimer !== null) clearTimeout(this.initRetryTimer);
    this.initRetryTimer = null;
    this.initRun ??= this.runInit().finally(() => {
      this.initRun = null;
    });
    return this.initRun;
  }

  private async runInit(): Promise<void> {
    this.isInitializing = true;
    try {
      if (!this.userToken) {
        const token = await storedStringAsync(PreferenceKeys.musicUserToken);
        if (token) {
          this.userToken = token;
          this.isAuthorized = true;
        }
      }
      const storedStorefront = await storedStringAsync(PreferenceKeys.userStorefront);
      if (storedStorefront) this.storefrontId = storedStorefront;
      this.player.volumeController.loadStored(this.player.instance);

      this.player.setStatus({ key: "preparingDevToken" });
      const freshToken = await this.obtainDeveloperToken();
      if (!this.developerToken) throw new Error(DEVELOPER_TOKEN_MISSING);

      if (this.userToken) {
        if (storedStorefront) this.checkStorefrontInBackground();
        else await preferenceStore.set(PreferenceKeys.userStorefront, await this.fetchUserStorefront());
      }

      this.player.setStatus({ key: "initializingEngine" });
      let instance = existingInstance();
      if (instance) {
        applyStorefront(instance, this.storefrontId);
        if (this.userToken) {
          instance.musicUserToken = this.userToken;
          this.isAuthorized = true;
        }
      } else {
        if (!window.MusicKit) loadMusicKitScript(); // again, when an earlier start found the service out of reach
        await waitForMusicKit(); // a script that never loads is not a refused token
        try {
          instance = await configureMusicKit(this.developerToken, this.storefrontId, this.userToken);
        } catch (error) {
          if (freshToken) throw error;
          // The engine refused the stored token before it ran out (the service
          // signs with another key now): one new token, not retries of the old.
          console.warn("[MusicKitService init] stored developer token refused, fetching a new one", error);
          await this.obtainDeveloperToken(true);
          instance = await configureMusicKit(this.developerToken, this.storefrontId, this.userToken);
        }
      }
      this.player.setInstance(instance);
      bindLicenceFallback(instance, (problem) => this.onLicenceProblem(problem));
      this.keySystem = await prewarmPlayReady();

      this.isReady = true;
      this.isInitializing = false;
      this.initError = null;
      this.initRetryDelay = this.initRetryFirstMs;
      this.player.setStatus(this.readyStatus());
      this.resumeEarlierPlayback();
    } catch (error) {
      this.isInitializing = false;
      const message = errorText(error);
      this.initError = message;
      this.player.error = message;
      this.player.setStatus({ key: "initFailed", params: { message } });
      console.error("[MusicKitService init]", error);
      const delay = this.initRetryDelay;
      this.initRetryDelay = Math.min(delay * 2, INIT_RETRY_MAX_MS);
      this.initRetryTimer = setTimeout(() => void this.init(), delay);
    }
  }

  /** Runs `init` when it is not under way (the Retry of a failed start) and waits for it. */
  private async whenReady(): Promise<void> {
    if (!this.isReady) await this.init();
  }

  /**
   * The developer token for a request; without one, starts (or waits for)
   * `init`, and the status says that the credentials are still being set up.
   * Fails naming the cause of the failed start.
   */
  async developerTokenForRequest(): Promise<string> {
    this.developerToken ??= storedString(PreferenceKeys.developerToken);
    if (!this.developerToken) {
      if (this.isInitializing) this.player.setStatus({ key: "devTokenInitializing" });
      await this.whenReady();
    }
    if (!this.developerToken) {
      throw new Error(this.initError ? `${DEVELOPER_TOKEN_MISSING}: ${this.initError}` : DEVELOPER_TOKEN_MISSING);
    }
    return this.developerToken;
  }

  /**
   * The web API refused `rejected` (expired or revoked): fetch a new
   * developer token from the token service, store it and give it to the
   * engine. Requests refused at the same time share one fetch.
   */
  refreshDeveloperToken(rejected: string): Promise<string> {
    if (this.developerToken && this.developerToken !== rejected) return Promise.resolve(this.developerToken);
    this.tokenRefresh ??= (async () => {
      await this.obtainDeveloperToken(true);
      const token = this.developerToken as string;
      if (this.player.instance) {
        try {
          this.player.setInstance(await configureMusicKit(token, this.storefrontId, this.userToken));
        } catch (error) {
          console.warn("[Developer token refresh]", error);
        }
      }
      this.notify();
      return token;
    })().finally(() => {
      this.tokenRefresh = null;
    });
    return this.tokenRefresh;
  }

  /** Whether the user signs in with a MusicKit key of their own (kept by the host). */
  private async usesOwnKey(): Promise<boolean> {
    return isInsideShell() && (await getOwnKey()) !== null;
  }

  /**
   * The developer token: with the user's own key, a fresh one the host signs;
   * else the one in memory or in the store while it has not run out; else one
   * from the token service (always, with `renew`). A new token is kept in
   * the store. Answers whether the token is new.
   */
  private async obtainDeveloperToken(renew = false): Promise<boolean> {
    let token: string;
    if (await this.usesOwnKey()) {
      token = await signOwnDeveloperToken();
    } else {
      this.developerToken ??= storedString(PreferenceKeys.developerToken);
      if (!renew && this.developerToken && !developerTokenExpired(this.developerToken)) return false;
      token = await fetchDeveloperToken();
    }
    this.developerToken = token;
    await preferenceStore.set(PreferenceKeys.developerToken, token);
    return true;
  }

  /**
   * After the user set or removed a key of their own: takes the developer
   * token from its new source and configures the engine with it (or starts
   * the engine when it did not come up). Rejects with the reason on failure.
   */
  async reloadDeveloperToken(): Promise<void> {
    this.developerToken = null;
    await preferenceStore.remove(PreferenceKeys.developerToken);
    if (!this.isReady) {
      await this.init();
      if (!this.isReady && this.player.error) throw new Error(this.player.error);
      return;
    }
    await this.obtainDeveloperToken();
    if (!this.developerToken) throw new Error(DEVELOPER_TOKEN_MISSING);
    this.player.setInstance(await configureMusicKit(this.developerToken, this.storefrontId, this.userToken));
    this.notify();
  }

  /** With a stored storefront, start-up does not wait for the account's; it is checked afterwards. */
  private checkStorefrontInBackground(): void {
    const before = this.storefrontId;
    this.fetchUserStorefront()
      .then((storefront) => {
        if (storefront === before) return;
        this.storefrontId = storefront;
        preferenceStore
          .set(PreferenceKeys.userStorefront, storefront)
          .catch((error: unknown) => console.warn("[Silent storefront sync]", error));
        this.notify();
      })
      .catch((error: unknown) => console.warn("[Silent storefront sync]", error));
  }

  /** After a recovery reload, plays on from the snapshot; otherwise shows the queue of the last run. */
  private resumeEarlierPlayback(): void {
    const snapshot = this.isAuthorized ? takeRecoverySnapshot(this.recovery) : null;
    if (snapshot) {
      this.player
        .restoreFromRecoverySnapshot(snapshot, this.storefrontId)
        .catch((error: unknown) => console.warn("[Playback recovery restore]", error));
    } else {
      void this.player.restorePersistedSession(this.storefrontId);
    }
  }

  async fetchUserStorefront(): Promise<string> {
    if (!this.developerToken || !this.userToken) return this.storefrontId;
    const storefront = await requestUserStorefront(this.developerToken, this.userToken);
    this.storefrontId = storefront;
    return storefront;
  }

  /**
   * Opens the sign-in page in the browser and resolves with its address, which
   * the sign-in card shows in case no browser appears. When the browser cannot
   * be started it rejects with a `BrowserOpenError` that carries the address.
   */
  async openAuthWindow(language?: string): Promise<string> {
    const lang = language || storedString(PreferenceKeys.language) || "zh-Hans";
    // With the user's own key the host serves the same page on 127.0.0.1 for this sign-in.
    // The page hands this sign-in's state back in its link, which signs in only with it.
    const state = await beginSignIn();
    const url = (await this.usesOwnKey())
      ? `${await openOwnKeyLogin(lang)}&state=${state}`
      : `${tokenServiceBase()}/login?lang=${encodeURIComponent(lang)}&state=${state}`;
    try {
      if (isInsideShell()) await openUrl(url);
      else window.open(url, "_blank", "noopener");
    } catch (error) {
      throw new BrowserOpenError(url, error);
    }
    return url;
  }

  /**
   * Signs in with a music user token. The token is checked first (the
   * account's storefront is asked with it); only a token the web API accepts
   * is stored and signs the user in. A failure leaves the sign-in state as it
   * was, sets the status `signInFailed` with the cause and rejects.
   */
  async setUserToken(token: string): Promise<void> {
    const trimmed = token.trim();
    if (!trimmed) return;
    try {
      this.player.setStatus({ key: "syncingAccount" });
      const developerToken = await this.developerTokenForRequest();
      const storefront = await requestUserStorefront(developerToken, trimmed);
      const instance = await configureMusicKit(this.developerToken ?? developerToken, storefront, trimmed);
      await preferenceStore.set(PreferenceKeys.musicUserToken, trimmed);
      await preferenceStore.set(PreferenceKeys.userStorefront, storefront);
      this.player.setInstance(instance);
      this.userToken = trimmed;
      this.storefrontId = storefront;
      this.isAuthorized = true;
      this.player.error = null;
      this.player.setStatus({ key: "accountAuthorized", params: { storefront: storefront.toUpperCase() } });
    } catch (error) {
      const message = errorText(error);
      this.player.setStatus({ key: "signInFailed", params: { message } });
      throw error;
    }
    if (isInsideShell()) closeOwnKeyLogin().catch((error: unknown) => console.warn("[Own key sign-in page]", error));
  }

  /** Signs out; the music stops with it (the sign-in screen has no player bar). */
  async clearAuth(): Promise<void> {
    await this.player.handlePlaybackCompleted();
    this.userToken = null;
    this.isAuthorized = false;
    await preferenceStore.remove(PreferenceKeys.musicUserToken);
    await preferenceStore.remove(PreferenceKeys.userStorefront);
    this.cachedPersonalStations = null;
    this.storefrontId = "us";
    if (this.developerToken) {
      const instance = await configureMusicKit(this.developerToken, "us", null);
      // Configuring without a user token keeps the old one in the SDK: sign it out too.
      await instance.unauthorize?.();
      this.player.setInstance(instance);
    }
    this.player.setStatus({ key: "engineReadyWaitAuth", params: { storefront: "US" } });
  }

  /** Guard of the catalogue calls that act for the signed-in user. */
  requireUserTokens(): { developerToken: string; userToken: string } {
    if (!this.developerToken || !this.userToken) throw new Error(USER_NOT_SIGNED_IN);
    return { developerToken: this.developerToken, userToken: this.userToken };
  }

  async fetchPersonalStations(): Promise<Station[]> {
    if (this.cachedPersonalStations && this.cachedPersonalStations.length > 0) return this.cachedPersonalStations;
    let local: Station[] = [];
    try {
      local = (await dbGetPlaylists())
        .filter((p) => p.id.startsWith("ra."))
        .map((p) => ({ id: p.id, name: p.name, artworkUrl: p.artwork_url ?? undefined, type: stationType(p.name) }));
    } catch (error) {
      console.warn("[SQLite get_stations error]", error);
    }
    if (this.developerToken && this.userToken) {
      try {
        const remote = await apiFetchPersonalStations(this.developerToken, this.userToken, this.storefrontId);
        if (remote.length > 0) {
          this.cachedPersonalStations = remote;
          return remote;
        }
      } catch (error) {
        console.warn("[fetchPersonalStations remote error]", error);
      }
    }
    if (local.length > 0) this.cachedPersonalStations = local;
    return local;
  }

  // Catalogue operations: the catalogue client with the service's tokens and storefront.

  async searchCatalog(query: string, options: SearchOptions = {}): Promise<SearchResults> {
    if (!this.developerToken) return emptySearchResults();
    return apiSearchCatalog(this.developerToken, this.storefrontId, query, options);
  }

  async fetchSearchSuggestions(term: string): Promise<string[]> {
    if (!this.developerToken) return [];
    return apiFetchSearchSuggestions(this.developerToken, this.storefrontId, term);
  }

  async fetchAlbumDetails(albumId: string): Promise<PlaylistDetails> {
    return apiFetchAlbumDetails(await this.developerTokenForRequest(), this.storefrontId, albumId);
  }

  async fetchArtistSongs(artistId: string, offset = 0, limit = 25): Promise<ArtistSongsPage> {
    return apiFetchArtistSongs(await this.developerTokenForRequest(), this.storefrontId, artistId, limit, offset);
  }

  async fetchArtistAlbums(artistId: string): Promise<AlbumSummary[]> {
    return apiFetchArtistAlbums(await this.developerTokenForRequest(), this.storefrontId, artistId);
  }

  /** The featured pair, fetched once per storefront. */
  async fetchDualFlagships(): Promise<DualFlagships> {
    if (this.cachedDualFlagships?.storefrontId === this.storefrontId) return this.cachedDualFlagships.data;
    const developerToken = await this.developerTokenForRequest();
    const storefrontId = this.storefrontId;
    const data = await apiFetchDualFlagships(developerToken, storefrontId);
    this.cachedDualFlagships = { storefrontId, data };
    return data;
  }

  getCachedPlaylist(playlistId: string): Promise<PlaylistDetails | null> {
    return apiGetCachedPlaylistDetails(playlistId);
  }

  async fetchFullPlaylist(playlistId: string, isLibrary = false): Promise<PlaylistDetails> {
    const developerToken = await this.developerTokenForRequest();
    return apiFetchAndCacheFullPlaylist(developerToken, this.storefrontId, playlistId, isLibrary, this.userToken);
  }

  async revalidatePlaylist(
    playlistId: string,
    isLibrary: boolean,
    knownLastModified: string | null | undefined,
  ): Promise<PlaylistDetails | null> {
    if (!this.developerToken) return null;
    return apiRevalidatePlaylist(this.developerToken, this.storefrontId, playlistId, isLibrary, knownLastModified, this.userToken);
  }

  /** The playlist from the local store when it is completely cached there, else fetched in full. */
  async fetchPlaylistDetails(playlistId: string, isLibrary = false): Promise<PlaylistDetails> {
    return (await this.getCachedPlaylist(playlistId)) ?? this.fetchFullPlaylist(playlistId, isLibrary);
  }

  /** The signed-in user's playlists; asked for while the engine starts, waits for its developer token. */
  async fetchUserPlaylists(): Promise<PlaylistSummary[]> {
    if (!this.userToken) return [];
    const developerToken = await this.developerTokenForRequest();
    if (!this.userToken) return [];
    return apiFetchUserPlaylists(developerToken, this.userToken);
  }

  createPlaylist(name: string, tracks: readonly Track[] = []): Promise<PlaylistSummary> {
    return apiCreateLibraryPlaylist(this.requireUserTokens(), name, tracks);
  }

  addToPlaylist(playlistId: string, tracks: readonly Track[]): Promise<void> {
    return apiAddTracksToLibraryPlaylist(this.requireUserTokens(), playlistId, tracks);
  }

  /** The catalogue album of a song; null when it has none. */
  async fetchSongAlbumId(songId: string): Promise<string | null> {
    return apiFetchSongAlbumId(await this.developerTokenForRequest(), this.storefrontId, songId);
  }

  async fetchSongRating(songId: string): Promise<boolean> {
    const { developerToken, userToken } = this.requireUserTokens();
    return apiFetchSongRating(developerToken, userToken, songId);
  }

  async setSongRating(songId: string, liked: boolean): Promise<void> {
    const { developerToken, userToken } = this.requireUserTokens();
    await apiSetSongRating(developerToken, userToken, songId, liked);
  }

  async setSongDislike(songId: string, on: boolean): Promise<void> {
    const { developerToken, userToken } = this.requireUserTokens();
    await apiSetSongDislike(developerToken, userToken, songId, on);
  }

  handleTrackBlacklisted(catalogId: string): Promise<void> {
    return this.player.handleTrackBlacklisted(catalogId);
  }

  // Play and queue operations.

  async playSong(songId: string): Promise<void> {
    this.player.setPlaybackMode("order");
    await this.player.playSong(songId, this.storefrontId);
  }

  /** Gives the engine the session's queue (built just before) from its current entry. */
  private async playSessionQueue(): Promise<void> {
    const session = this.player.session;
    await this.player.playQueue(session.getRemainingCatalogIds(0), this.storefrontId, session.currentIndex);
  }

  /**
   * Without a track list (the search view's play button) the album's tracks
   * are fetched first, so the queue panel lists them and blocked songs are
   * left out; only when that fails is the album played by id.
   */
  async playAlbum(albumId: string, start = 0, tracks?: Track[]): Promise<void> {
    const request = this.player.claimPlayRequest();
    let list = tracks ?? [];
    if (list.length === 0) {
      list = await this.fetchAlbumDetails(albumId).then(
        (details) => details.tracks,
        (error: unknown) => {
          console.warn("[playAlbum tracks]", error);
          return [];
        },
      );
      if (!this.player.isLatest(request)) return;
    }
    this.player.setPlaybackMode("order");
    const session = this.player.session;
    if (list.length > 0) {
      session.initialize(list, start, "order", { type: "album", id: albumId });
      if (session.queueTracks.length > 0) return this.playSessionQueue();
    }
    await this.player.playAlbum(albumId, this.storefrontId, start);
  }

  async playPlaylist(playlistId: string, isLibrary = false, start?: number, shuffle = false, tracks?: Track[]): Promise<void> {
    const request = this.player.claimPlayRequest();
    const list = tracks && tracks.length > 0 ? tracks : ((await this.getCachedPlaylist(playlistId))?.tracks ?? []);
    if (!this.player.isLatest(request)) return;
    const mode: PlaybackMode = shuffle ? "shuffle" : "order";
    const session = this.player.session;
    session.initialize(list, start, mode, { type: "playlist", id: playlistId, isLibrary });
    if (list.length > 0 && session.queueTracks.length > 0) {
      await this.playSessionQueue();
      return;
    }
    this.player.setPlaybackMode(mode);
    await this.player.playPlaylist(playlistId, this.storefrontId, start ?? 0);
  }

  /**
   * Plays a list of songs (the artist page's songs). With their tracks the
   * queue is built from them like an album; with bare ids the blocked ones
   * are left out and the queue takes the engine's list as it arrives.
   */
  async playQueue(songIds: readonly string[], start = 0, tracks?: Track[]): Promise<void> {
    const session = this.player.session;
    if (tracks && tracks.length > 0) {
      session.initialize(tracks, start, session.mode);
      if (session.queueTracks.length > 0) await this.playSessionQueue();
      return;
    }
    const requested = songIds[start];
    const ids = songIds.filter((id) => !session.isBlacklisted(id));
    session.initialize([], undefined, session.mode);
    session.followsEngine = true;
    await this.player.playQueue(ids, this.storefrontId, Math.max(0, requested ? ids.indexOf(requested) : 0));
  }

  playStation(station: Station): Promise<void> {
    this.player.setPlaybackMode("order");
    return this.player.playStation(station, this.storefrontId);
  }

  pause(): Promise<void> {
    return this.player.pause();
  }
  resume(): Promise<void> {
    return this.player.resume();
  }
  skipToNextItem(): Promise<void> {
    return this.player.skipToNextItem();
  }
  skipToPreviousItem(): Promise<void> {
    return this.player.skipToPreviousItem();
  }
  changeToQueueIndex(position: number): Promise<void> {
    return this.player.changeToQueueIndex(position);
  }
  removeQueueItem(position: number): Promise<void> {
    return this.player.removeQueueItem(position);
  }
  addToQueue(tracks: readonly Track[], where: "next" | "end"): Promise<QueueAddResult> {
    return this.player.addToQueue(tracks, where);
  }
  moveQueueItem(from: number, to: number): Promise<void> {
    return this.player.moveQueueItem(from, to);
  }
  clearQueue(): Promise<void> {
    this.notify();
    return this.player.clearQueue();
  }
  seekTo(seconds: number): Promise<number | undefined> {
    return this.player.seekTo(seconds);
  }
  setVolume(value: number): void {
    this.player.setVolume(value);
  }
  saveVolume(value?: number): void {
    this.player.saveVolume(value);
  }
  setHeadroomProtection(enabled: boolean): void {
    this.player.setHeadroomProtection(enabled);
  }
  cyclePlaybackMode(): void {
    this.player.cyclePlaybackMode();
  }
  setPlaybackMode(mode: PlaybackMode): void {
    this.player.setPlaybackMode(mode);
  }
}
