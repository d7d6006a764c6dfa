// Builds the bench page, opens it in Debian's Chromium and prints the time
// from the click to the shown list for a cached 5,000-song playlist against a
// 50-song one (goal: at most 2x), and how many row elements each rendered.
//
//   node bench/run-playlist-open.mjs        (from ui/)
import { execFileSync } from "node:child_process";
import path from "node:path";
import { chromium } from "@playwright/test";
import { serveStatic } from "../e2e/staticServer.mjs";

const ui = path.resolve(import.meta.dirname, "..");
execFileSync("npx", ["vite", "build", "--config", "bench/vite.config.ts", "--logLevel", "warn"], { cwd: ui, stdio: "inherit" });

const site = await serveStatic(path.join(ui, "dist-bench"));
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1360, height: 860 } });
  page.on("pageerror", (error) => console.error("[bench page error]", error.message));
  await page.goto(`${site.origin}/bench/playlistOpen.html`);
  await page.waitForFunction(() => window.__benchResult !== undefined, null, { timeout: 240_000 });
  const result = await page.evaluate(() => window.__benchResult);
  if (!Array.isArray(result)) throw new Error(result.error);
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const small = result.find((r) => r.size === 50);
  const large = result.find((r) => r.size === 5000);
  for (const r of result) {
    console.log(`playlist of ${String(r.size).padStart(4)} songs: median ${median(r.ms).toFixed(1)} ms from click to shown list (${r.ms.map((ms) => ms.toFixed(1)).join(", ")}), ${r.rows} row elements`);
  }
  console.log(`ratio 5000/50: ${(median(large.ms) / median(small.ms)).toFixed(2)}x (goal: at most 2x)`);
} finally {
  await browser.close();
  await site.close();
}
