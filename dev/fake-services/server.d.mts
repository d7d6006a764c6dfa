// Types of the fake services' start function, for tests written in TypeScript.

export interface FakeServiceOptions {
  appKeyPattern: RegExp;
  developerToken: string;
  musicUserToken: string;
  storefront: string;
}

export interface FakeServices {
  origin: string;
  port: number;
  options: FakeServiceOptions;
  /** Per-server state of the route modules (for example `storefront`). */
  state: Record<string, unknown>;
  failRoute(pattern: string, status: number): void;
  reset(): void;
  close(): Promise<void>;
}

export const defaultOptions: Readonly<FakeServiceOptions>;

export function startFakeServices(options?: { port?: number } & Partial<FakeServiceOptions>): Promise<FakeServices>;
