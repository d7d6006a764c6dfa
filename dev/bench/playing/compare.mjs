// Both window backends side by side with the real UI playing a queue (an
// album of four-minute songs, bench.mjs): start (asked to start -> main layout shown), summed
// PSS and CPU seconds per minute of playing, beside each engine's floor (its
// bare window playing a tone, floor.mjs) measured in the same run. Each backend runs in its own
// `bench.mjs --brief`, one after the other, with the same settings.
//   node dev/bench/playing/compare.mjs
import { spawnSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { backends } from "./backends.mjs";

const bench = path.join(path.dirname(fileURLToPath(import.meta.url)), "bench.mjs");
// Each backend runs its own build.
const env = { ...process.env };
delete env.FENWA_BINARY;
const rows = [];
for (const name of Object.keys(backends)) {
  const run = spawnSync(process.execPath, [...process.execArgv, bench, "--backend", name, "--brief"], {
    env,
    stdio: ["ignore", "pipe", "inherit"],
    encoding: "utf8",
  });
  const line = run.stdout.split("\n").find((text) => text.startsWith("brief "));
  if (run.status !== 0 || !line) {
    console.error(`${name}: the benchmark failed (exit ${run.status})\n${run.stdout}`);
    process.exit(1);
  }
  rows.push(JSON.parse(line.slice("brief ".length)));
}
console.log(
  "backend".padEnd(12) + "start ms".padStart(10) + "PSS MiB".padStart(10) + "CPU-s/min".padStart(11) + "floor".padStart(8) + "× floor".padStart(9) + "   load",
);
for (const row of rows) {
  console.log(
    row.backend.padEnd(12) +
      String(row.startMs).padStart(10) +
      row.pss.toFixed(0).padStart(10) +
      row.cpu.toFixed(2).padStart(11) +
      row.floor.toFixed(2).padStart(8) +
      (row.cpu / row.floor).toFixed(2).padStart(9) +
      `   ${row.load}`,
  );
}
const [first, second] = rows;
console.log(
  `${second.backend} / ${first.backend}: start ${(second.startMs / first.startMs).toFixed(2)}x, ` +
    `PSS ${(second.pss / first.pss).toFixed(2)}x, CPU ${(second.cpu / first.cpu).toFixed(2)}x`,
);
