// The real `fenwa` binary for the end-to-end tests: FENWA_BINARY, or the
// release build at build/host/fenwa. Every run gets its own temporary home,
// so the user's store, configuration and lyric cache are never touched.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const binary = path.resolve(root, process.env.FENWA_BINARY ?? "build/host/fenwa");

/** A fresh home folder: { dir, env (HOME and XDG folders), dataDir, configDir, remove() }. */
export function temporaryHome() {
  const dir = mkdtempSync(path.join(os.tmpdir(), "fenwa-e2e-"));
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
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

/**
 * `fenwa --invoke NAME JSON`: { ok: true, value } from stdout or { ok: false, error } from stderr.
 * A call that has not ended after `timeoutMs` is killed and answers an error saying so.
 */
export function invoke(name, args, env, timeoutMs = 60000) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ["--invoke", name, JSON.stringify(args)], {
      env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0", ...env },
      stdio: ["ignore", "pipe", "pipe"],
      timeout: timeoutMs,
    });
    let out = "";
    let err = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.stderr.on("data", (chunk) => (err += chunk));
    child.once("error", reject);
    child.once("close", (code, signal) => {
      if (signal && child.killed) resolve({ ok: false, error: `${name} did not end within ${timeoutMs / 1000} s` });
      else resolve(code === 0 ? { ok: true, value: JSON.parse(out) } : { ok: false, error: err.trim() });
    });
  });
}
