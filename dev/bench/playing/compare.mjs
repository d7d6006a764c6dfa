// Both window backends side by side with the real UI playing a queue (an
// album of four-minute songs, bench.mjs): the start (asked to start -> main
// layout shown), each engine's floor (its bare window playing a tone,
// floor.mjs), and every state's CPU seconds per minute with its ratio to that
// floor and PSS with its ratio to idle, then the PSS growth and highest PSS of
// ten minutes of playing. Each backend runs its own `bench.mjs`, both at once,
// so that both see the same load; each one's own report is printed first.
//   node dev/bench/playing/compare.mjs
import { spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { backends } from "./backends.mjs";

const bench = path.join(path.dirname(fileURLToPath(import.meta.url)), "bench.mjs");
// Each backend runs its own build.
const env = { ...process.env };
delete env.FENWA_BINARY;

function run(name) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [...process.execArgv, bench, "--backend", name], { env, stdio: ["ignore", "pipe", "inherit"] });
    let output = "";
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => {
      output += chunk;
    });
    child.on("close", (status) => resolve({ name, status, output }));
  });
}

const runs = await Promise.all(Object.keys(backends).map(run));
const rows = [];
for (const { name, status, output } of runs) {
  console.log(`=== ${name}\n${output.split("\n").filter((line) => !line.startsWith("figures ")).join("\n")}`);
  const line = output.split("\n").find((text) => text.startsWith("figures "));
  if (status !== 0 || !line) {
    console.error(`${name}: the benchmark failed (exit ${status})`);
    process.exit(1);
  }
  rows.push(JSON.parse(line.slice("figures ".length)));
}

const cell = (text, width) => String(text).padStart(width);
const WIDTH = 30;
console.log("=== side by side (CPU-s/min × the engine's floor; PSS MiB × idle)");
console.log("".padEnd(36) + rows.map((row) => cell(row.backend, WIDTH)).join(""));
console.log("start ms".padEnd(36) + rows.map((row) => cell(row.startMs, WIDTH)).join(""));
console.log("floor CPU-s/min".padEnd(36) + rows.map((row) => cell(row.floor.toFixed(2), WIDTH)).join(""));
for (const { label } of rows[0].states) {
  const figures = rows.map((row) => {
    const state = row.states.find((s) => s.label === label);
    if (!state) return cell("-", WIDTH);
    return cell(`${state.cpu.toFixed(2)} = ${(state.cpu / row.floor).toFixed(2)}×  ${state.pss.toFixed(0)} = ${(state.pss / row.idlePss).toFixed(2)}×`, WIDTH);
  });
  console.log(label.padEnd(36) + figures.join(""));
}
console.log("PSS growth over the long window".padEnd(36) + rows.map((row) => cell(`${row.growthPercent.toFixed(1)} %`, WIDTH)).join(""));
console.log("its highest PSS × its median".padEnd(36) + rows.map((row) => cell(row.spike.toFixed(2), WIDTH)).join(""));
console.log("load at the album view".padEnd(36) + rows.map((row) => cell(row.states[1].load, WIDTH)).join(""));
const [first, second] = rows;
const album = (row) => row.states[1];
console.log(
  `${second.backend} / ${first.backend}: start ${(second.startMs / first.startMs).toFixed(2)}x, ` +
    `album view PSS ${(album(second).pss / album(first).pss).toFixed(2)}x, CPU ${(album(second).cpu / album(first).cpu).toFixed(2)}x`,
);
