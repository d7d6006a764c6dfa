// Signing in with "my own MusicKit key" in the real app. No token service
// answers here, so the engine can only come up with the developer token the
// host signs with the key the user names on the sign-in screen; the sign-in
// page then comes from the host itself on 127.0.0.1. The fake services accept
// the test's key, as Apple would accept the user's.
import assert from "node:assert/strict";
import { copyFileSync, chmodSync, mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { makeDeveloperKey, writeKeyFile } from "../dev/fake-services/lib/developer-tokens.mjs";
import { startFakeServices } from "../dev/fake-services/server.mjs";
import { startDesktop } from "../host/tests/window/harness.mjs";
import { authorizeOnPage, recordOpenedAddresses } from "./browser.mjs";
import { WindowSlot } from "./window.mjs";

let services;
let desktop;
let windows;
let page;

async function open(args) {
  page = await windows.open(args);
}

before(async () => {
  services = await startFakeServices();
  // Nothing listens on the discard port: the token service is out of reach.
  Object.assign(process.env, services.env, { FENWA_TOKEN_SERVICE_BASE: "http://127.0.0.1:9" });
  desktop = await startDesktop();
  windows = new WindowSlot(desktop);
});
after(async () => {
  await windows?.end();
  await desktop?.stop();
  await services?.close();
});

describe("my own MusicKit key", { timeout: 600000 }, () => {
  test("refuses a key file others may read, then signs in with the key through the host's own page", async () => {
    const key = makeDeveloperKey("OWNKEY0001", "TEAM000001");
    services.acceptDeveloperKey(key.keyId, key.publicKey);
    const folder = path.join(desktop.home, "keys");
    mkdirSync(folder);
    const keyFile = writeKeyFile(key, folder);
    const openFile = path.join(folder, "shared.p8");
    copyFileSync(keyFile, openFile);
    chmodSync(openFile, 0o644);
    const nextOpenedAddress = recordOpenedAddresses(desktop);

    await open([]);
    await page.waitFor("the token service's failure", `() => document.body.textContent.includes("Initialization failed")`);
    await page.click("body", "Use my own MusicKit key");
    const field = (label) => `[data-testid=own-key] input[aria-label="${label}"]`;
    await page.type(field("Key file path (.p8)"), openFile);
    await page.type(field("Key ID"), key.keyId);
    await page.type(field("Team ID"), key.teamId);
    await page.click("[data-testid=own-key]", "Use This Key");
    await page.waitForText("[data-testid=own-key] [role=alert]", "are too open");

    await page.type(field("Key file path (.p8)"), keyFile);
    await page.click("[data-testid=own-key]", "Use This Key");
    await page.waitForText("[data-testid=own-key]", "Using your own key");
    await page.waitFor("the engine", `() => document.body.textContent.includes("Engine ready")`);

    await page.click("body", "Sign In");
    const address = await nextOpenedAddress();
    assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/login\?lang=en&state=[0-9a-f]{32}$/);
    const link = await authorizeOnPage(desktop, address);
    assert.equal(link, `fenwa:?token=fake-music-user-token&state=${new URL(address).searchParams.get("state")}`);
    await open([link]);
    await page.waitFor("the main layout", `() => $("[data-testid=app-header]")`);

    // The key stays with the host: protected in its own file, nowhere in the UI's store.
    const pemBody = key.privateKey.export({ type: "pkcs8", format: "pem" }).split("\n")[1];
    const stored = readFileSync(path.join(desktop.dataDir, "musickit_key.json"), "utf8");
    assert.deepEqual(Object.keys(JSON.parse(stored)).sort(), ["keyId", "privateKey", "teamId"]);
    assert.match(JSON.parse(stored).privateKey, /^fenwa-protected:v1:/);
    for (const text of [stored, readFileSync(path.join(desktop.configDir, "app_store.json"), "utf8")]) {
      assert.ok(!text.includes(pemBody) && !text.includes("PRIVATE KEY"));
    }
  });
});
