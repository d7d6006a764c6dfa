// Measures Fenwa's window against a bare window of its engine loading the same
// page: process start to DOMContentLoaded, PSS summed over the process and
// its descendants (the engine's helpers), and Fenwa's no-op command round trip.
//   node bench.mjs FENWA BARE_WINDOW PAGE_FILE
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { startXvfb } from "../../../host/tests/window/harness.mjs";
import { pss as processPss } from "../procs.mjs";

const [fenwa, bare, page] = process.argv.slice(2);
const runs = 5;  // start times under load vary by a quarter from run to run
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function until(check, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = check();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error("timed out");
    await sleep(10);
  }
}

async function measureBare(env) {
  const started = Date.now();
  const child = spawn(bare, [`file://${page}`], { env, stdio: ["ignore", "pipe", "ignore"] });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  const loaded = await until(() => output.match(/loaded (\d+)/)?.[1], 30000);
  await sleep(1500);
  const pss = processPss(child.pid).mib;
  child.kill();
  await sleep(300);
  return { start: Number(loaded) - started, pss };
}

async function measureFenwa(env) {
  const home = mkdtempSync(path.join(os.tmpdir(), "fenwa-bench-"));
  const runEnv = { ...env, XDG_CONFIG_HOME: `${home}/config`, XDG_DATA_HOME: `${home}/data`, XDG_CACHE_HOME: `${home}/cache` };
  const file = `${home}/config/com.quelmint.fenwa/bench.json`;
  const read = () => (existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : {});
  const started = Date.now();
  const child = spawn(fenwa, [], { env: runEnv, stdio: "ignore" });
  const loaded = await until(() => read().loaded, 30000);
  await sleep(1500);
  const pss = processPss(child.pid).mib;
  const roundTrip = await until(() => read().round_trip_ms, 120000);
  child.kill();
  await sleep(300);
  rmSync(home, { recursive: true, force: true });
  return { start: loaded - started, pss, roundTrip };
}

const { xvfb, display } = await startXvfb();
const env = { ...process.env, DISPLAY: display };
try {
  const bareRuns = [];
  const fenwaRuns = [];
  for (let i = 0; i < runs; i++) {
    bareRuns.push(await measureBare(env));
    fenwaRuns.push(await measureFenwa(env));
  }
  const figure = (runs, key) => median(runs.map((run) => run[key]));
  const start = [figure(fenwaRuns, "start"), figure(bareRuns, "start")];
  const pss = [figure(fenwaRuns, "pss"), figure(bareRuns, "pss")];
  const trips = fenwaRuns.map((run) => run.roundTrip);
  console.log(`start to DOMContentLoaded (median of ${runs}): fenwa ${start[0]} ms, bare window ${start[1]} ms, ratio ${(start[0] / start[1]).toFixed(2)} (goal <= 1.15)`);
  console.log(`PSS, process and helpers (median of ${runs}): fenwa ${pss[0].toFixed(1)} MiB, bare window ${pss[1].toFixed(1)} MiB, ratio ${(pss[0] / pss[1]).toFixed(2)} (goal <= 1.10)`);
  console.log(`no-op command round trip over 10000 calls, per call in blocks of 100: median ${median(trips.map((t) => t.median)).toFixed(3)} ms (goal < 1), p95 ${median(trips.map((t) => t.p95)).toFixed(3)} ms, slowest block ${median(trips.map((t) => t.max)).toFixed(3)} ms`);
} finally {
  xvfb.kill();
}
