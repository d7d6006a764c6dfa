// Self-update of an installed copy through Wine (dev/tests/wine.sh
// run-display): the fake feed's "win" channel offers 0.0.62 as a real
// installer (FENWA_UPDATE_INSTALLER, the build's own program packed as
// 0.0.62). The installed 0.0.61 finds it with the installation's query, refuses
// a damaged download, and applies a good one: the installer runs silently,
// the installed-apps entry says 0.0.62, and the new copy is started (which,
// without a WebView2 runtime here, shows its Error dialog). FENWA_INSTALLER
// names the 0.0.61 installer, FENWA_WINDOWS_BUILD the build (its window probe).
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { startFakeServices } from "../../dev/fake-services/server.mjs";
import { MISSING_RUNTIME_LINES, readDialog } from "../../host/tests/win/window_probe.mjs";
import { UNINSTALL_KEY, installation, registryValue, waitUntil, wine } from "./installation.mjs";

const newInstaller = path.resolve(process.env.FENWA_UPDATE_INSTALLER);
let fenwa;
let services;
before(async () => {
  fenwa = await installation();
  fenwa.clear();
  await fenwa.install(path.resolve(process.env.FENWA_INSTALLER));
  services = await startFakeServices({ windowsInstaller: newInstaller, updateVersion: "0.0.62" });
});
after(async () => {
  if (existsSync(fenwa.program)) await fenwa.uninstall("/REMOVEDATA");
  fenwa.clear();
  await services?.close();
});

/** The installed program's command: { code, out, err }. */
async function invoke(name) {
  const env = { ...process.env, FENWA_UPDATE_FEED_BASE: `${services.origin}/fenwa/win` };
  try {
    const { stdout, stderr } = await wine([fenwa.program, "--invoke", name, "{}"], { env });
    return { code: 0, out: stdout.trim(), err: stderr.trim() };
  } catch (error) {
    return { code: error.code, out: String(error.stdout).trim(), err: String(error.stderr).trim() };
  }
}

test("the installed copy checks the win feed, refuses a damaged update and applies a good one", async () => {
  assert.deepEqual(await invoke("check_for_updates"), { code: 0, out: '"0.0.62"', err: "" });
  const query = services.state.lastFeedQuery;
  assert.equal(query.localVersion, "0.0.61");
  assert.equal(query.id, "com.quelmint.fenwa");
  assert.match(query.stagingId, /^[0-9a-f]{32}$/);
  assert.deepEqual(await invoke("check_for_updates"), { code: 0, out: '"0.0.62"', err: "" });
  assert.equal(services.state.lastFeedQuery.stagingId, query.stagingId, "one staging id per installation");

  const downloaded = path.join(fenwa.installDir, "packages", "Fenwa-Setup-0.0.62.exe");
  services.options.damagedPackages = true;
  const refused = await invoke("apply_update");
  assert.equal(refused.code, 1);
  assert.match(refused.err, /does not match its checksum/);
  assert.equal(existsSync(downloaded), false, "a damaged download is not kept");
  assert.equal(await registryValue(UNINSTALL_KEY, "DisplayVersion"), "0.0.61");

  services.options.damagedPackages = false;
  const restarted = readDialog(path.resolve(process.env.FENWA_WINDOWS_BUILD), "Error", 120);
  // Wine hands the started installer, and the copy it starts, this output:
  // the call returns once they end too.
  const applied = await invoke("apply_update");
  assert.equal(applied.code, 0, applied.err);
  assert.equal(applied.out, "", "the process ends without answering");
  await waitUntil(async () => (await registryValue(UNINSTALL_KEY, "DisplayVersion")) === "0.0.62", "0.0.62 installed", 120);
  const sha256 = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");
  assert.equal(sha256(downloaded), sha256(newInstaller), "the new version's installer is in place");

  const dialog = await restarted;
  assert.equal(dialog.code, 0, `the installer started the new copy: ${dialog.out}`);
  for (const line of MISSING_RUNTIME_LINES) assert.match(dialog.out, line);
});
