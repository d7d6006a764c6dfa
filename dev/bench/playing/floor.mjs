// The floor of any web-view player: a bare window of the engine (the shell
// benchmark's, dev/bench/shell) playing a 4-minute AAC tone through a plain
// <audio> element, with a text clock updated once a second, under a display
// of its own. What the app spends in each state is set against it.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

const TONE_SECONDS = 240;

// Tells the time once the tone plays, as the bare windows hear a page's start
// (they print "loaded N").
const PAGE = `<!doctype html><meta charset="utf-8"><title>floor</title>
<audio src="tone.m4a" autoplay loop></audio><p id="clock">0:00</p>
<script>
  const audio = document.querySelector("audio");
  const clock = document.getElementById("clock");
  const show = () => {
    const s = Math.floor(audio.currentTime);
    clock.textContent = Math.floor(s / 60) + ":" + String(s % 60).padStart(2, "0");
  };
  setInterval(show, 1000);
  audio.addEventListener("playing", () => {
    if (window.webkit?.messageHandlers?.bench) window.webkit.messageHandlers.bench.postMessage(String(Date.now()));
    else console.log("loaded " + Date.now());
  }, { once: true });
</script>`;

/**
 * Starts the bare window `bare` at `size` playing the tone; answers once it
 * plays: { hostPid, stop() }.
 */
export async function startFloor(bare, size) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "fenwa-floor-"));
  execFileSync("ffmpeg", ["-loglevel", "error", "-f", "lavfi", "-i", `sine=frequency=440:duration=${TONE_SECONDS}`, "-c:a", "aac", "-b:a", "256k", path.join(folder, "tone.m4a")]);
  writeFileSync(path.join(folder, "floor.html"), PAGE);
  // Loaded here, once the backend has set the environment the harness reads (backends.mjs).
  const { startXvfb } = await import("../../../host/tests/window/harness.mjs");
  const { xvfb, display } = await startXvfb();
  const env = { ...process.env, DISPLAY: display, HOME: folder, XDG_CACHE_HOME: path.join(folder, "cache"), XDG_DATA_HOME: path.join(folder, "data") };
  const child = spawn(bare, [`file://${folder}/floor.html`, String(size.width), String(size.height)], { env, stdio: ["ignore", "pipe", "ignore"] });
  const stop = () => {
    child.kill();
    xvfb.kill();
    rmSync(folder, { recursive: true, force: true, maxRetries: 10 });
  };
  try {
    await new Promise((resolve, reject) => {
      let output = "";
      const timer = setTimeout(() => reject(new Error(`${bare} did not play the tone in 60 s`)), 60000);
      child.stdout.on("data", (chunk) => {
        output += chunk;
        if (/loaded \d+/.test(output)) {
          clearTimeout(timer);
          resolve();
        }
      });
      child.once("exit", (code) => reject(new Error(`${bare} ended (${code})`)));
    });
  } catch (error) {
    stop();
    throw error;
  }
  return { hostPid: child.pid, stop };
}
