// The system browser of the sign-in cases. `recordOpenedAddresses` makes a
// desktop entry the default handler of http addresses in the test's home, so
// that whatever the app hands its URL opener is written down; `authorizeOnPage`
// opens a sign-in page in WebKit's MiniBrowser, presses its authorise button
// and answers the fenwa: link the page then opens.
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import { waitUntil } from "../host/tests/window/harness.mjs";
import { Window } from "./window.mjs";

/** Installs the recording handler in `desktop`'s home; answers a function that waits for the next address. */
export function recordOpenedAddresses(desktop) {
  const log = path.join(desktop.home, "opened-addresses");
  const script = path.join(desktop.home, "record-address");
  writeFileSync(log, "");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  const applications = path.join(desktop.home, "data", "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    path.join(applications, "fenwa-test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  mkdirSync(path.join(desktop.home, "config"), { recursive: true });
  writeFileSync(
    path.join(desktop.home, "config", "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=fenwa-test-browser.desktop\nx-scheme-handler/https=fenwa-test-browser.desktop\n",
  );
  let seen = 0;
  return async function nextOpenedAddress() {
    let lines = [];
    const opened = await waitUntil(() => (lines = readFileSync(log, "utf8").split("\n").filter(Boolean)).length > seen, 30000);
    if (!opened) throw new Error("the app opened no address in the browser");
    return lines[seen++];
  };
}

/** Opens the sign-in page at `url` in MiniBrowser, authorises, and answers the fenwa: link it opened. */
export async function authorizeOnPage(desktop, url) {
  const session = await desktop.browse(url);
  try {
    const page = new Window(session);
    await page.waitFor("the page's authorise button", `() => $("#authorize") && !$("#authorize").disabled`);
    await page.eval(`() => $("#authorize").click()`);
    let link = "";
    const opened = await waitUntil(async () => (link = await session.url()).startsWith("fenwa:"), 30000);
    if (!opened) throw new Error(`the sign-in page opened no fenwa: link (at ${link})`);
    return link;
  } finally {
    await session.end();
  }
}
