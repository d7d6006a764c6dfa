// Types of the fake services' start function, for tests written in TypeScript.
import type { KeyObject } from "node:crypto";

export interface FakeServiceOptions {
  appKeyPattern: RegExp;
  /** The application key fenwa-token-service is started with. */
  appKey: string;
  /** What the unit tests' token route answers; null: a fresh token signed with the services' own key. */
  developerToken: string | null;
  musicUserToken: string;
  storefront: string;
  updateVersion: string;
  /** ListenBrainz user tokens and the user each belongs to. */
  listenBrainzTokens: Record<string, string>;
  /** Last.fm API keys and the secret of each. */
  lastFmApiKeys: Record<string, string>;
  lastFmUser: string;
}

export interface FakeServices {
  origin: string;
  port: number;
  /** FENWA_* settings that point the host and its UI at these services. */
  env: Record<string, string>;
  options: FakeServiceOptions;
  /** fenwa-token-service's origin when started with `tokenService`, else null. */
  tokenServiceOrigin: string | null;
  /** Key id -> public key of every key whose developer tokens the services accept. */
  acceptedKeys: Map<string, KeyObject>;
  acceptDeveloperKey(keyId: string, publicKey: KeyObject): void;
  /** Per-server state of the route modules (for example `storefront`). */
  state: Record<string, unknown>;
  /** With `times`, only that many answers; with `retryAfter` (seconds), a "Retry-After" header. */
  failRoute(pattern: string, status: number, options?: { times?: number; retryAfter?: number }): void;
  /** The licence server refuses every request with `status` (such as -1021); null grants licences again. */
  refuseLicences(status: number | null): void;
  /** Revokes the developer token (the web API answers 401 to it) and returns the one the token service issues now. */
  rotateDeveloperToken(): string;
  /** Holds back every later request whose path begins with `prefix` until `release()`. */
  holdRequests(prefix: string): void;
  /** The held requests (path and query), oldest first. */
  heldRequests(): string[];
  release(): void;
  reset(): void;
  close(): Promise<void>;
}

/** Seconds of a clear preview (the MusicKit stand-in without encrypted media); longer songs are cut. */
export const PREVIEW_SECONDS: number;

/** Builds the encrypted files of the catalogue's named songs before their first request (ffmpeg; slow on a busy machine). */
export function buildProtectedSongs(): Promise<void>;
/** Every song lasts `seconds` from now on, its clear stream the whole song as AAC (process-wide). */
export function lengthenSongs(seconds: number): void;
/** The built song files go to `folder` from now on. */
export function useMediaFolder(folder: string): void;

export const defaultOptions: Readonly<FakeServiceOptions>;

export function hostEnvironment(origin: string, tokenServiceOrigin?: string): Record<string, string>;

export function startFakeServices(
  options?: { port?: number; tokenService?: boolean | string } & Partial<FakeServiceOptions>,
): Promise<FakeServices>;
