// Starts the fake services (with fenwa-token-service, built with the host)
// and the static server of the built UI for the whole run; their origins
// reach the tests through the environment. The encrypted files of the songs
// the tests play are built first, so no test waits for ffmpeg.
import path from "node:path";
import { buildProtectedSongs, startFakeServices } from "../../dev/fake-services/server.mjs";
import { serveStatic } from "./staticServer.mjs";

export default async function globalSetup() {
  await buildProtectedSongs();
  const services = await startFakeServices({ port: 0, tokenService: true });
  const site = await serveStatic(path.resolve(import.meta.dirname, "../dist-e2e"));
  process.env.FENWA_E2E_SERVICES = services.origin;
  process.env.FENWA_E2E_TOKEN_SERVICE = services.tokenServiceOrigin ?? "";
  process.env.FENWA_E2E_SITE = site.origin;
  return async () => {
    await site.close();
    await services.close();
  };
}
