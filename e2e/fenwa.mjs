// The real `fenwa` binary for the end-to-end tests: FENWA_BINARY, or the
// release build at build/host/fenwa. Every run gets its own temporary home,
// so the user's store, configuration and lyric cache are never touched.
// A Windows build (`fenwa.exe`) runs through Wine in the prefix WINEPREFIX
// names; its home is reached by pointing the prefix's local and roaming
// application data folders at the temporary one.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { CHANNEL, feedPath } from "../dev/fake-services/routes/update-feed.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const binary = path.resolve(root, process.env.FENWA_BINARY ?? "build/host/fenwa");
const throughWine = binary.endsWith(".exe");
const wineEnv = { WINEDEBUG: "-all", WINEDLLOVERRIDES: "mscoree,mshtml,winemenubuilder.exe=" };

/** `env` with the update feed's base moved to the Windows channel for a Windows build. */
function forBinary(env) {
  const base = env?.FENWA_UPDATE_FEED_BASE;
  if (!throughWine || !base?.endsWith(feedPath(CHANNEL))) return env;
  return { ...env, FENWA_UPDATE_FEED_BASE: base.slice(0, -feedPath(CHANNEL).length) + feedPath("win") };
}

/** Points the Wine user's folder NAME (a "User Shell Folders" value) at `folder`. */
function setUserFolder(name, folder) {
  const key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  const done = spawnSync("wine", ["reg", "add", key, "/v", name, "/t", "REG_EXPAND_SZ", "/d", folder, "/f"], {
    env: { ...process.env, ...wineEnv },
    stdio: "ignore",
  });
  if (done.status !== 0) throw new Error(`wine reg add ${name} failed`);
}
const windowsPath = (folder) => `Z:${folder.replaceAll("/", "\\")}`;

/** A fresh home folder: { dir, env (HOME and XDG folders), dataDir, configDir, remove() }. */
export function temporaryHome() {
  const dir = mkdtempSync(path.join(os.tmpdir(), "fenwa-e2e-"));
  if (throughWine) {
    setUserFolder("Local AppData", windowsPath(path.join(dir, "data")));
    setUserFolder("AppData", windowsPath(path.join(dir, "config")));
  }
  return {
    dir,
    env: {
      HOME: dir,
      XDG_CONFIG_HOME: path.join(dir, "config"),
      XDG_DATA_HOME: path.join(dir, "data"),
      XDG_CACHE_HOME: path.join(dir, "cache"),
    },
    dataDir: path.join(dir, "data", "com.quelmint.fenwa"),
    configDir: path.join(dir, "config", "com.quelmint.fenwa"),
    remove: () => {
      if (throughWine) {
        setUserFolder("Local AppData", "%USERPROFILE%\\AppData\\Local");
        setUserFolder("AppData", "%USERPROFILE%\\AppData\\Roaming");
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/**
 * `fenwa ARGS...` with `env` added: { code, out, err, timedOut }. A run that has
 * not ended after `timeoutMs` is killed.
 */
export function run(args, env, timeoutMs = 60000) {
  return new Promise((resolve, reject) => {
    const child = spawn(throughWine ? "wine" : binary, throughWine ? [binary, ...args] : args, {
      env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0", ...wineEnv, ...forBinary(env) },
      stdio: ["ignore", "pipe", "pipe"],
      timeout: timeoutMs,
    });
    let out = "";
    let err = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.stderr.on("data", (chunk) => (err += chunk));
    child.once("error", reject);
    child.once("close", (code, signal) => resolve({ code, out, err, timedOut: Boolean(signal && child.killed) }));
  });
}

/**
 * `fenwa --invoke NAME JSON`: { ok: true, value } from stdout or { ok: false, error } from stderr.
 * A call that has not ended after `timeoutMs` is killed and answers an error saying so.
 */
export async function invoke(name, args, env, timeoutMs = 60000) {
  const { code, out, err, timedOut } = await run(["--invoke", name, JSON.stringify(args)], env, timeoutMs);
  if (timedOut) return { ok: false, error: `${name} did not end within ${timeoutMs / 1000} s` };
  return code === 0 ? { ok: true, value: JSON.parse(out) } : { ok: false, error: err.trim() };
}
