// Runs the real fenwa-token-service for the tests and the demo, with a test
// key written for it, and answers its origin once it is healthy.

import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

/**
 * FENWA_TOKEN_SERVICE_BINARY; else the one next to FENWA_BINARY (the fenwa
 * the tests run); else the first found in the usual build folders; else null.
 */
export function findTokenServiceBinary() {
  if (process.env.FENWA_TOKEN_SERVICE_BINARY) return path.resolve(root, process.env.FENWA_TOKEN_SERVICE_BINARY);
  const folders = ["build-ci/host", "build/host", "build-dev/host"].map((folder) => path.join(root, folder));
  if (process.env.FENWA_BINARY) folders.unshift(path.dirname(path.resolve(root, process.env.FENWA_BINARY)));
  return folders.map((folder) => path.join(folder, "fenwa-token-service")).find((file) => existsSync(file)) ?? null;
}

/**
 * Starts `binary` on 127.0.0.1 at a free port with the key `keyFile`
 * (`keyId`, `teamId`), the application key `appKey` and the MusicKit script
 * at `scriptUrl`. Resolves to { origin, stop() }.
 */
export async function startTokenService({ binary, keyFile, keyId, teamId, appKey, scriptUrl }) {
  const child = spawn(binary, [], {
    env: {
      PATH: process.env.PATH,
      ASAN_OPTIONS: "detect_leaks=0",
      FENWA_TS_KEY_FILE: keyFile,
      FENWA_TS_KEY_ID: keyId,
      FENWA_TS_TEAM_ID: teamId,
      FENWA_TS_APP_KEY: appKey,
      FENWA_TS_MUSICKIT_SCRIPT_URL: scriptUrl,
      FENWA_TS_LISTEN: "127.0.0.1:0",
      FENWA_TS_RATE_LIMIT: "0",
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const errors = [];
  const port = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stderr });
    lines.on("line", (line) => {
      const listening = /listening on 127\.0\.0\.1:(\d+)/.exec(line);
      if (listening) resolve(Number(listening[1]));
      else errors.push(line);
    });
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`fenwa-token-service exited (${code}): ${errors.join(" ")}`)));
  });
  const origin = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    const healthy = await fetch(`${origin}/health`).then((r) => r.ok, () => false);
    if (healthy) break;
    if (i > 100) throw new Error("fenwa-token-service did not answer /health");
    await new Promise((r) => setTimeout(r, 50));
  }
  return {
    origin,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}
