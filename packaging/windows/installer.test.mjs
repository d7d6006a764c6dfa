// Fenwa-Setup-<version>.exe as a user runs it, through Wine (dev/tests/wine.sh
// run): a silent per-user install into the Wine user's folders of the build's
// own prefix (cleared before and after), the installed fenwa.exe answering a command, the fenwa:
// protocol and the installed-apps entry naming it, and a silent uninstall that
// removes the program and keeps the user's data unless /REMOVEDATA asks.
// FENWA_INSTALLER names the installer.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, rmSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, test } from "node:test";

const exec = promisify(execFile);
const installer = path.resolve(process.env.FENWA_INSTALLER);
const UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.quelmint.fenwa";
const PROTOCOL_COMMAND_KEY = "HKCU\\Software\\Classes\\fenwa\\shell\\open\\command";

const wine = (args, options = {}) => exec("wine", args, { timeout: 120000, ...options });

/** The Unix path of the Wine user's folder named by the environment variable `name`. */
async function userFolder(name) {
  const { stdout } = await wine(["cmd", "/c", `echo %${name}%`]);
  return (await exec("winepath", ["-u", stdout.trim()])).stdout.trim();
}

let installDir;
let dataDirs;
const clear = () => [installDir, ...dataDirs].forEach((dir) => rmSync(dir, { recursive: true, force: true }));
before(async () => {
  const local = await userFolder("LOCALAPPDATA");
  installDir = path.join(local, "Programs", "Fenwa");
  dataDirs = [path.join(local, "com.quelmint.fenwa"), path.join(await userFolder("APPDATA"), "com.quelmint.fenwa")];
  clear();
});
after(() => clear());

/** `file`'s Windows path as the installer wrote it (C: for the prefix's drive). */
async function windowsPath(file) {
  return (await exec("winepath", ["-w", file])).stdout.trim();
}

/** The value `name` of `key` (the default one without a name), or null when there is none. */
async function registryValue(key, name) {
  try {
    const { stdout } = await wine(["reg", "query", key, ...(name ? ["/v", name] : ["/ve"])]);
    const line = stdout.split(/\r?\n/).find((l) => /REG_\w+/.test(l));
    return line ? line.replace(/^.*?REG_\w+\s+/, "").trimEnd() : null;
  } catch {
    return null;
  }
}

async function waitUntil(check, what, seconds = 60) {
  for (let i = 0; i < seconds * 10; i++) {
    if (check()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`${what} within ${seconds} s`);
}

/** Runs the installed uninstaller silently; it copies itself away and returns at once, so its work is waited for. */
async function uninstall(...options) {
  await wine([path.join(installDir, "uninstall.exe"), "/S", ...options]);
  await waitUntil(() => !existsSync(path.join(installDir, "uninstall.exe")), "the uninstaller finished");
}

test("a silent install, the installed program, and a silent uninstall that keeps the user's data", async () => {
  await wine([installer, "/S"]);
  const program = path.join(installDir, "fenwa.exe");
  assert.ok(existsSync(program), "fenwa.exe in %LOCALAPPDATA%\\Programs\\Fenwa");
  assert.ok(existsSync(path.join(installDir, "WebView2Loader.dll")), "WebView2Loader.dll beside it");

  const { stdout } = await wine([program, "--invoke", "db_get_history", "{}"]);
  assert.equal(stdout.trim(), "[]");
  const store = path.join(dataDirs[0], "fenwa.db");
  assert.ok(existsSync(store));

  const quoted = `"${await windowsPath(program)}"`.toLowerCase();
  assert.equal((await registryValue(PROTOCOL_COMMAND_KEY, null))?.toLowerCase(), `${quoted} "%1"`);
  assert.equal(await registryValue("HKCU\\Software\\Classes\\fenwa", "URL Protocol"), "");
  assert.equal(await registryValue(UNINSTALL_KEY, "DisplayName"), "Fenwa");
  assert.equal(await registryValue(UNINSTALL_KEY, "DisplayVersion"), "0.0.61");
  assert.equal(
    (await registryValue(UNINSTALL_KEY, "UninstallString"))?.toLowerCase(),
    `"${await windowsPath(path.join(installDir, "uninstall.exe"))}"`.toLowerCase(),
  );
  const shortcut = path.join(await userFolder("APPDATA"), "Microsoft", "Windows", "Start Menu", "Programs", "Fenwa.lnk");
  assert.ok(existsSync(shortcut), "the Start-menu entry");

  await uninstall();
  assert.equal(existsSync(program), false);
  assert.equal(existsSync(installDir), false);
  assert.equal(await registryValue(PROTOCOL_COMMAND_KEY, null), null);
  assert.equal(await registryValue(UNINSTALL_KEY, "DisplayName"), null);
  assert.equal(existsSync(shortcut), false);
  assert.ok(existsSync(store), "the user's store is kept");

  await wine([installer, "/S"]);
  await uninstall("/REMOVEDATA");
  assert.equal(existsSync(dataDirs[0]), false, "asked to, the uninstaller removes the data");
});
