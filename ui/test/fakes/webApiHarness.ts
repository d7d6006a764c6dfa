/**
 * Test harness of the catalogue client: the fake services on a free
 * 127.0.0.1 port for the whole file, a fresh fake host per test whose
 * settings point the UI's web API base at them, and the services' state
 * cleared after each test.
 */
import { afterAll, afterEach, beforeAll, beforeEach, vi, type MockInstance } from "vitest";
import { fakeDeveloperToken } from "../../../dev/fake-services/lib/developer-tokens.mjs";
import { startFakeServices, type FakeServices } from "../../../dev/fake-services/server.mjs";
import { installFakeHost, type FakeHost } from "./fakeHost";

/** A developer token the fake web API accepts (signed with the fake services' own key). */
export const DEV = fakeDeveloperToken();
export const USER = "fake-music-user-token";

export interface WebApiHarness {
  services: FakeServices;
  host: FakeHost;
  fetch: MockInstance<typeof globalThis.fetch>;
  /** Every web API request of the test so far, as "METHOD /v1/path?query". */
  requests(): string[];
}

export function setUpWebApiHarness(): WebApiHarness {
  const harness = {
    requests: () =>
      harness.fetch.mock.calls.map(([input, init]) => {
        const url = new URL(String(input));
        return `${init?.method ?? "GET"} ${url.pathname}${url.search}`;
      }),
  } as WebApiHarness;
  beforeAll(async () => {
    harness.services = await startFakeServices();
  });
  afterAll(() => harness.services.close());
  beforeEach(() => {
    harness.host = installFakeHost({ settings: { apiBase: `${harness.services.origin}/v1` } });
    harness.fetch = vi.spyOn(globalThis, "fetch");
  });
  afterEach(() => harness.services.reset());
  return harness;
}
