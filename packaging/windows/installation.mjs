// The Wine user's installation of Fenwa in the Windows build's own prefix, for
// the installer and update tests (run through dev/tests/wine.sh): where the
// installer puts the program and where the program keeps the user's data,
// the registry values it writes, and a silent uninstall that is waited for.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, rmSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

export const exec = promisify(execFile);
export const wine = (args, options = {}) => exec("wine", args, { timeout: 120000, ...options });
export const UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.quelmint.fenwa";
export const PROTOCOL_KEY = "HKCU\\Software\\Classes\\fenwa";

/** The Unix path of the Wine user's folder named by the environment variable `name`. */
export async function userFolder(name) {
  const { stdout } = await wine(["cmd", "/c", `echo %${name}%`]);
  return (await exec("winepath", ["-u", stdout.trim()])).stdout.trim();
}

/** `file`'s Windows path as the installer writes it (C: for the prefix's drive). */
export async function windowsPath(file) {
  return (await exec("winepath", ["-w", file])).stdout.trim();
}

/** The value `name` of `key` (the default one when `name` is null), or null when there is none. */
export async function registryValue(key, name) {
  try {
    const { stdout } = await wine(["reg", "query", key, ...(name ? ["/v", name] : ["/ve"])]);
    const line = stdout.split(/\r?\n/).find((l) => /REG_\w+/.test(l));
    return line ? line.replace(/^.*?REG_\w+\s+/, "").trimEnd() : null;
  } catch {
    return null;
  }
}

export async function waitUntil(check, what, seconds = 60) {
  for (let i = 0; i < seconds * 10; i++) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`${what} within ${seconds} s`);
}

/**
 * The installation's folders, emptied by `clear()` (before and after a test):
 * { installDir, program, dataDir (the store's), configDir, install(installer), uninstall(...options), clear() }.
 */
export async function installation() {
  const local = await userFolder("LOCALAPPDATA");
  const installDir = path.join(local, "Programs", "Fenwa");
  const dataDir = path.join(local, "com.quelmint.fenwa");
  const configDir = path.join(await userFolder("APPDATA"), "com.quelmint.fenwa");
  const uninstaller = path.join(installDir, "uninstall.exe");
  return {
    installDir,
    program: path.join(installDir, "fenwa.exe"),
    dataDir,
    configDir,
    install: (installer) => wine([installer, "/S"]),
    /** The uninstaller copies itself away and returns at once: its work is waited for. */
    async uninstall(...options) {
      await wine([uninstaller, "/S", ...options]);
      await waitUntil(() => !existsSync(uninstaller), "the uninstaller finished");
    },
    clear: () => [installDir, dataDir, configDir].forEach((dir) => rmSync(dir, { recursive: true, force: true })),
  };
}
