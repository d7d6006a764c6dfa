// The end-to-end page: installs the fake host, pointed at the fake services
// and fenwa-token-service named in the query
// (?services=http://127.0.0.1:PORT&tokenService=http://127.0.0.1:PORT), then
// starts the UI exactly as the shell's page does.
import { installFakeHost, type FakeHost } from "../test/fakes/fakeHost";

declare global {
  interface Window {
    /** The fake host, for the tests to drive (events, answers, calls). */
    __fakeHost?: FakeHost;
  }
}

const query = new URL(window.location.href).searchParams;
const services = query.get("services");
const tokenService = query.get("tokenService");
if (!services || !tokenService) throw new Error("harness.html needs ?services=<fake services origin>&tokenService=<its origin>");

window.__fakeHost = installFakeHost({
  platform: "linux",
  settings: {
    tokenServiceBase: tokenService,
    apiBase: `${services}/v1`,
    musicKitScriptUrl: `${services}/musickit/v3/musickit.js`,
  },
});

await import("../src/main");
