// Types of the fake services' start function, for tests written in TypeScript.

export interface FakeServiceOptions {
  appKeyPattern: RegExp;
  developerToken: string;
  musicUserToken: string;
  storefront: string;
  updateVersion: string;
}

export interface FakeServices {
  origin: string;
  port: number;
  /** FENWA_* settings that point the host and its UI at these services. */
  env: Record<string, string>;
  options: FakeServiceOptions;
  /** Per-server state of the route modules (for example `storefront`). */
  state: Record<string, unknown>;
  failRoute(pattern: string, status: number): void;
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

export const defaultOptions: Readonly<FakeServiceOptions>;

export function hostEnvironment(origin: string): Record<string, string>;

export function startFakeServices(options?: { port?: number } & Partial<FakeServiceOptions>): Promise<FakeServices>;
