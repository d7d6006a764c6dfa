// Fenwa-Setup-<version>.exe as a user runs it, through Wine (dev/tests/wine.sh
// run): a silent per-user install into the Wine user's folders of the build's
// own prefix (cleared before and after), the installed fenwa.exe answering a
// command, the fenwa: protocol and the installed-apps entry naming it, and a
// silent uninstall that removes the program and keeps the user's data unless
// /REMOVEDATA asks. FENWA_INSTALLER names the installer.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { PROTOCOL_KEY, UNINSTALL_KEY, installation, registryValue, userFolder, windowsPath, wine } from "./installation.mjs";

const installer = path.resolve(process.env.FENWA_INSTALLER);
let fenwa;
before(async () => {
  fenwa = await installation();
  fenwa.clear();
});
after(() => fenwa.clear());

test("a silent install, the installed program, and a silent uninstall that keeps the user's data", async () => {
  await fenwa.install(installer);
  assert.ok(existsSync(fenwa.program), "fenwa.exe in %LOCALAPPDATA%\\Programs\\Fenwa");
  assert.ok(existsSync(path.join(fenwa.installDir, "WebView2Loader.dll")), "WebView2Loader.dll beside it");

  const { stdout } = await wine([fenwa.program, "--invoke", "db_get_history", "{}"]);
  assert.equal(stdout.trim(), "[]");
  const store = path.join(fenwa.dataDir, "fenwa.db");
  assert.ok(existsSync(store));

  const quoted = `"${await windowsPath(fenwa.program)}"`.toLowerCase();
  assert.equal((await registryValue(`${PROTOCOL_KEY}\\shell\\open\\command`, null))?.toLowerCase(), `${quoted} "%1"`);
  assert.equal(await registryValue(PROTOCOL_KEY, "URL Protocol"), "");
  assert.equal(await registryValue(UNINSTALL_KEY, "DisplayName"), "Fenwa");
  assert.equal(await registryValue(UNINSTALL_KEY, "DisplayVersion"), "0.0.61");
  assert.equal(
    (await registryValue(UNINSTALL_KEY, "UninstallString"))?.toLowerCase(),
    `"${await windowsPath(path.join(fenwa.installDir, "uninstall.exe"))}"`.toLowerCase(),
  );
  const shortcut = path.join(await userFolder("APPDATA"), "Microsoft", "Windows", "Start Menu", "Programs", "Fenwa.lnk");
  assert.ok(existsSync(shortcut), "the Start-menu entry");

  await fenwa.uninstall();
  assert.equal(existsSync(fenwa.installDir), false);
  assert.equal(existsSync(shortcut), false);
  assert.equal(await registryValue(`${PROTOCOL_KEY}\\shell\\open\\command`, null), null);
  assert.equal(await registryValue(UNINSTALL_KEY, "DisplayName"), null);
  assert.ok(existsSync(store), "the user's store is kept");

  await fenwa.install(installer);
  await fenwa.uninstall("/REMOVEDATA");
  assert.equal(existsSync(fenwa.dataDir), false, "asked to, the uninstaller removes the data");
});
