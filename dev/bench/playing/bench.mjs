// What the window costs while music plays: the real app signed in against the
// fake services, whose songs last four minutes here (AAC, as the real service
// serves them), measured from /proc in seven states. Prints CPU seconds per
// minute of wall time (the app and its web view helpers) and summed PSS, with
// their ratios to the idle state of the same run and the CPU's ratio to the
// floor of the same run (a bare window of the engine playing a tone,
// floor.mjs), and the threads that spent the most CPU in each state.
//
//   node dev/bench/playing/bench.mjs [--backend NAME]
// Also prints the start (asked to start -> main layout shown) and every
// state's figures as one JSON line after "figures " (what compare.mjs puts
// side by side).
// Settings (environment):
//   FENWA_BENCH_BACKEND   window backend (default webkitgtk; --backend wins)
//   FENWA_BINARY          the app to run (default: the backend's build)
//   FENWA_BENCH_SETTLE_S  seconds to wait after entering a state (default 15)
//   FENWA_BENCH_WINDOW_S  seconds measured per state (default 60)
//   FENWA_BENCH_GROWTH_S  seconds of playing for the PSS growth (default 600)
//   FENWA_BENCH_PLAIN=0   skip the album view with blur, shadows and motion
//                         switched off by an injected style (the floor of
//                         everything but the drawing effects, printed with what
//                         spends it beside a goal that is not met), and with
//                         only the equaliser moving
// Everything the run writes (the songs, the app's home, the engines' temporary
// files) goes to a scratch folder under build/, removed at the end.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { lengthenSongs, startFakeServices, useMediaFolder } from "../../fake-services/server.mjs";
import { playAlbum } from "../../../e2e/window.mjs";
import { backends } from "./backends.mjs";
import { startFloor } from "./floor.mjs";
import { connectX11 } from "../../../host/tests/window/x11.mjs";
import { cpuSeconds, loadAverage, pss, processTree, commandName, threadSeconds } from "../procs.mjs";

const { values: flags } = parseArgs({ options: { backend: { type: "string" } } });
const backendName = flags.backend ?? process.env.FENWA_BENCH_BACKEND ?? "webkitgtk";
const backend = backends[backendName];
if (!backend) {
  console.error(`unknown backend "${backendName}"; known: ${Object.keys(backends).join(", ")}`);
  process.exit(2);
}
const seconds = (name, fallback) => {
  const value = Number(process.env[name] ?? fallback);
  if (!(value > 0)) throw new Error(`${name} must be a positive number of seconds`);
  return value;
};
const SETTLE_S = seconds("FENWA_BENCH_SETTLE_S", 15);
const WINDOW_S = seconds("FENWA_BENCH_WINDOW_S", 60);
const GROWTH_S = seconds("FENWA_BENCH_GROWTH_S", 600);
const PLAIN = process.env.FENWA_BENCH_PLAIN !== "0";
const SIZE = { width: 1280, height: 800 };
const SAMPLE_MS = 5000;
// Songs of real length, so that what each song costs weighs as it would.
const SONG_SECONDS = 240;
// The album played: its 120 songs outlast every state.
const ALBUM = ["Hundred Rooms", "Room 1"];

// The link signs in only with the state of a sign-in the app started: the store starts with one pending.
const SIGN_IN_STATE = "0123456789abcdef0123456789abcdef";
const SIGN_IN_LINK = `fenwa://auth?token=fake-music-user-token&state=${SIGN_IN_STATE}`;
const PENDING_SIGN_IN = { pending_sign_in: { state: SIGN_IN_STATE, expiresAt: Date.now() + 10 * 60 * 1000 } };
const BAR = "[data-testid=player-bar]";
// Everything that blurs, casts a shadow or moves switched off: the backdrop's
// drift hidden, and the stepped motion (equaliser, current row's dot, queue
// spinner) held by rules that outweigh the styles its beat writes. The floor
// is also measured with the equaliser and its dot moving (PLAIN_STILL left
// out): the least motion the album view shows while a song plays.
const PLAIN_STYLE = `*, *::before, *::after { filter: none !important; backdrop-filter: none !important;
  -webkit-backdrop-filter: none !important; box-shadow: none !important; animation: none !important;
  transition: none !important; } [data-scene], [data-drift] { display: none !important; }`;
const PLAIN_STILL = `[data-testid=equalizer] > *, [data-testid=queue-panel] svg { transform: none !important; }
  [data-testid=current-dot] { opacity: 1 !important; }`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

/** The display server's own CPU (drawing the window lands there too); not part of the app's figures. */
function displayServerSeconds() {
  const xvfb = processTree(process.pid).find((pid) => commandName(pid) === "Xvfb");
  return xvfb ? cpuSeconds(xvfb) : 0;
}

/** Seconds around a song change (before, after) whose CPU counts as the change's. */
const CHANGE_SPAN = [1, 3];

/**
 * Splits a window's CPU into the steady rate between song changes and the
 * cost of each change: a one-second sample is steady when no change falls
 * within CHANGE_SPAN of it; what the window spent beyond the steady rate is
 * the changes'. Null where no change fell in the window or no sample was
 * steady.
 */
function splitBySongChanges(ticks, changes) {
  if (changes.length === 0) return null;
  let quietCpu = 0;
  let quietMs = 0;
  for (let i = 1; i < ticks.length; i += 1) {
    const [from, before] = ticks[i - 1];
    const [to, after] = ticks[i];
    const nearChange = changes.some((at) => at - CHANGE_SPAN[0] * 1000 < to && from < at + CHANGE_SPAN[1] * 1000);
    if (nearChange) continue;
    quietCpu += after - before;
    quietMs += to - from;
  }
  if (quietMs === 0) return null;
  const [start, startCpu] = ticks[0];
  const [end, endCpu] = ticks.at(-1);
  const steadyPerMs = quietCpu / quietMs;
  return {
    steady: steadyPerMs * 60000,
    perChange: (endCpu - startCpu - steadyPerMs * (end - start)) / changes.length,
    changesPerMinute: (changes.length / (end - start)) * 60000,
  };
}

/**
 * Waits `settle` seconds, then measures for `window` seconds. With `page`, also
 * notes when the song changes (wall-clock times, read after the window so the
 * reading costs the window nothing) and splits the CPU by them.
 */
async function measure(hostPid, windowSeconds, page = null) {
  await sleep(SETTLE_S * 1000);
  if (page) {
    await page.eval(`() => {
      window.benchSongChanges = [];
      if (!window.benchWatchingSongs) {
        window.benchWatchingSongs = true;
        MusicKit.getInstance().addEventListener("nowPlayingItemDidChange", () => window.benchSongChanges.push(Date.now()));
      }
    }`);
  }
  const load = loadAverage();
  const startCpu = cpuSeconds(hostPid);
  const startDisplay = displayServerSeconds();
  const startThreads = threadSeconds(hostPid);
  const start = performance.now();
  const ticks = [[Date.now(), startCpu]];
  const samples = [pss(hostPid)];
  const end = start + windowSeconds * 1000;
  while (performance.now() < end) {
    await sleep(Math.min(1000, end - performance.now()));
    ticks.push([Date.now(), cpuSeconds(hostPid)]);
    if (ticks.length % (SAMPLE_MS / 1000) === 1 || performance.now() >= end) samples.push(pss(hostPid));
  }
  const minutes = (performance.now() - start) / 60000;
  const byThread = [...threadSeconds(hostPid)].map(([name, used]) => [name, (used - (startThreads.get(name) ?? 0)) / minutes]);
  const changes = page ? await page.eval(`() => window.benchSongChanges`) : [];
  return {
    host: commandName(hostPid),
    cpu: (ticks.at(-1)[1] - startCpu) / minutes,
    display: (displayServerSeconds() - startDisplay) / minutes,
    pss: median(samples.map((s) => s.mib)),
    first: samples[0].mib,
    last: samples.at(-1).mib,
    peak: samples.reduce((most, sample) => (sample.mib > most.mib ? sample : most)),
    byName: samples.at(-1).byName,
    byThread,
    bySongChanges: splitBySongChanges(ticks, changes),
    load,
  };
}

/** Whether the music still runs: playing now, or again within 5 s (a sample may fall between two songs). */
async function stillPlaying(page) {
  for (let tries = 0; tries < 10; tries += 1) {
    if (await page.eval(`() => MusicKit.getInstance().isPlaying`)) return true;
    await sleep(500);
  }
  return false;
}

/** CPU and PSS of the engine's bare window playing a tone, measured as a state is. */
async function measureFloor() {
  const floor = await startFloor(backend.bare, SIZE);
  try {
    return await measure(floor.hostPid, WINDOW_S);
  } finally {
    floor.stop();
  }
}

function row(label, figures, idle, floor) {
  const ratio = (value, base) => (base > 0 ? (value / base).toFixed(2).padStart(8) : "       -");
  return (
    label.padEnd(34) +
    figures.cpu.toFixed(2).padStart(10) +
    ratio(figures.cpu, floor.cpu) +
    ratio(figures.cpu, idle.cpu) +
    figures.pss.toFixed(0).padStart(10) +
    ratio(figures.pss, idle.pss) +
    figures.display.toFixed(2).padStart(10) +
    `   ${figures.load}`
  );
}

const byProcess = (figures, byName = figures.byName) =>
  Object.entries(byName)
    .sort((a, b) => b[1] - a[1])
    .map(([name, mib]) => `${name} ${mib.toFixed(0)}`)
    .join(", ");

const topThreads = (figures) =>
  figures.byThread
    .filter(([, perMinute]) => perMinute >= 0.05)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 6)
    .map(([name, perMinute]) => `${name} ${perMinute.toFixed(2)}`)
    .join(", ");

/**
 * The threads (by name, summed over processes) that spend the most beyond the
 * floor's; the host's threads named after it (its main thread, unnamed ones)
 * are "host" in both.
 */
function beyondFloor(figures, floor) {
  const sum = ({ byThread, host }) => {
    const sums = new Map();
    for (const [key, perMinute] of byThread) {
      const thread = key.slice(key.indexOf("/") + 1);
      const name = thread === host ? "host" : thread;
      sums.set(name, (sums.get(name) ?? 0) + perMinute);
    }
    return sums;
  };
  const own = sum(floor);
  return [...sum(figures)]
    .map(([name, perMinute]) => [name, perMinute - (own.get(name) ?? 0)])
    .filter(([, more]) => more >= 0.05)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 6)
    .map(([name, more]) => `${name} +${more.toFixed(2)}`)
    .join(", ");
}

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
mkdirSync(path.join(root, "build"), { recursive: true });
const scratch = mkdtempSync(path.join(root, "build", "bench-playing-"));
// The harness, the floor and the engines put their temporary files where TMPDIR says.
process.env.TMPDIR = scratch;
useMediaFolder(path.join(scratch, "media"));
lengthenSongs(SONG_SECONDS);

const binary = path.resolve(process.env.FENWA_BINARY ?? backend.defaultBinary);
backend.useEnvironment(binary);
let services;
let app;
try {
  const floor = await measureFloor();
  services = await startFakeServices();
  Object.assign(process.env, services.env);
  app = await backend.start({ binary, args: [SIGN_IN_LINK], size: SIZE, store: PENDING_SIGN_IN });
  const { page, hostPid, startedAt } = app;
  await page.waitFor("the main layout", `() => document.querySelector("[data-testid=app-header]")`);
  const startMs = Date.now() - startedAt;
  console.log(`backend ${backendName} (${backend.description}), ${binary}`);
  console.log(
    `window ${SIZE.width}x${SIZE.height}; settle ${SETTLE_S} s, ${WINDOW_S} s per state, ${GROWTH_S} s of growth; ` +
      `CPU from /proc of the app's process tree (pid ${hostPid}); load average (1, 5, 15 min) at the start of each window`,
  );

  const results = [];
  const note = (label, figures) => {
    results.push({ label, figures });
    console.log(row(label, figures, results[0].figures, floor));
  };
  console.log(
    "state".padEnd(34) + "CPU-s/min".padStart(10) + "× floor".padStart(8) + "× idle".padStart(8) + "PSS MiB".padStart(10) + "× idle".padStart(8) +
      "Xvfb CPU".padStart(10) + "   load",
  );
  console.log(row("floor: bare window playing a tone", floor, floor, floor));

  note("idle, signed in", await measure(hostPid, WINDOW_S));

  await playAlbum(page, ...ALBUM);
  note("playing, album view", await measure(hostPid, WINDOW_S, page));

  if (PLAIN) {
    const addStyle = `(id, css) => { const s = document.createElement("style"); s.id = id; s.textContent = css; document.head.append(s); }`;
    await page.eval(addStyle, "bench-plain", PLAIN_STYLE);
    await page.eval(addStyle, "bench-still", PLAIN_STILL);
    note("playing, album view, plain style", await measure(hostPid, WINDOW_S, page));
    await page.eval(`() => document.getElementById("bench-still").remove()`);
    note("the same, equaliser moving", await measure(hostPid, WINDOW_S, page));
    await page.eval(`() => document.getElementById("bench-plain").remove()`);
  }

  await page.click(BAR, "Lyrics");
  await page.waitFor("the current lyric line", `() => document.querySelector("[data-panel=lyrics] button[data-current]")`);
  note("playing, lyrics view", await measure(hostPid, WINDOW_S, page));
  await page.click(BAR, "Lyrics");
  await page.waitFor("the album again", `() => !document.querySelector("[data-panel=lyrics] button[data-current]")`);

  await page.click(BAR, "Playing Next");
  await page.waitFor("the queue panel", `() => document.querySelector("[data-testid=queue-panel]")`);
  note("playing, queue panel open", await measure(hostPid, WINDOW_S, page));
  await page.click(BAR, "Playing Next");
  await page.waitFor("the queue panel to close", `() => !document.querySelector("[data-testid=queue-panel]")`);

  // Unmapped as a desktop unmaps a window on another workspace (the test display has no window manager to minimise it).
  const x11 = await connectX11(app.display);
  try {
    const window = await x11.windowNamed("Fenwa");
    if (!window) throw new Error("the window is not on the display");
    const seen = () => page.eval(`() => document.visibilityState`);
    await x11.unmap(window);
    note("playing, window unmapped", await measure(hostPid, WINDOW_S));
    const unmappedSeen = await seen();
    await x11.map(window);
    const uncover = await x11.cover();
    note("playing, window covered", await measure(hostPid, WINDOW_S));
    console.log(`the page saw itself ${unmappedSeen} while unmapped, ${await seen()} while covered`);
    await uncover();
  } finally {
    x11.close();
  }

  const growth = await measure(hostPid, GROWTH_S, page);
  note(`playing ${GROWTH_S} s, album view`, growth);
  const playing = await stillPlaying(page);
  const growthPercent = ((growth.last - growth.first) / growth.first) * 100;
  const spike = growth.peak.mib / growth.pss;
  console.log(
    `PSS over ${GROWTH_S} s of playing: ${growth.first.toFixed(0)} -> ${growth.last.toFixed(0)} MiB, growth ${growthPercent.toFixed(1)} %, ` +
      `highest ${growth.peak.mib.toFixed(0)} MiB = ${spike.toFixed(2)} × the median ${growth.pss.toFixed(0)}` +
      (playing ? "" : " (playback had stopped by the end)"),
  );

  console.log("PSS by process (MiB, at the end of each window):");
  for (const { label, figures } of results) console.log(`  ${label}: ${byProcess(figures)}`);
  console.log(
    `Between song changes and per song change (CPU of the ${CHANGE_SPAN[0]} s before to the ${CHANGE_SPAN[1]} s after a change; ` +
      `the songs last ${SONG_SECONDS} s):`,
  );
  for (const { label, figures } of results) {
    const split = figures.bySongChanges;
    if (split) {
      console.log(
        `  ${label}: ${split.steady.toFixed(2)} CPU-s/min between changes, ${split.perChange.toFixed(2)} CPU-s per change, ` +
          `${split.changesPerMinute.toFixed(1)} changes a minute`,
      );
    }
  }
  console.log("What spends the CPU (CPU-s/min by process/thread name, the six largest of each window):");
  for (const { label, figures } of results) console.log(`  ${label}: ${topThreads(figures)}`);

  const [idle, album] = results;
  // The plain states are measured unless FENWA_BENCH_PLAIN=0.
  const find = (label) => results.find((r) => r.label === label)?.figures;
  const lyrics = find("playing, lyrics view");
  const queue = find("playing, queue panel open");
  const unmapped = find("playing, window unmapped");
  const playingMost = [album.figures, lyrics, queue].reduce((most, figures) => (figures.pss > most.pss ? figures : most));
  const playingPss = playingMost.pss;
  const goal = (text, met) => console.log(`goal ${met ? "met    " : "NOT met"}  ${text}`);
  const toFloor = (figures, most, what) => {
    const met = figures.cpu <= most * floor.cpu;
    goal(`${what} ≤ ${most} × the floor: ${(figures.cpu / floor.cpu).toFixed(2)} ×`, met);
    if (!met) console.log(`         beyond the floor (CPU-s/min by thread): ${beyondFloor(figures, floor)}`);
  };
  toFloor(album.figures, 1.3, "album view");
  toFloor(lyrics, 1.5, "lyrics view");
  toFloor(queue, 1.5, "queue panel open");
  toFloor(unmapped, 1, "window unmapped");
  toFloor(find("playing, window covered"), 1, "window covered");
  const plain = find("playing, album view, plain style");
  const equalizer = find("the same, equaliser moving");
  if (plain && (album.figures.cpu > 1.3 * floor.cpu || lyrics.cpu > 1.5 * floor.cpu)) {
    console.log(
      `floor    the album view with blur, shadows and motion off: ${plain.cpu.toFixed(2)} CPU-s/min; ` +
        `the drawing effects add ${(album.figures.cpu - plain.cpu).toFixed(2)} to it in the album view, ` +
        `${(lyrics.cpu - plain.cpu).toFixed(2)} in the lyrics view; the floor is spent by ${topThreads(plain)}` +
        (plain.bySongChanges
          ? `; ${plain.bySongChanges.steady.toFixed(2)} of it between song changes, ` +
            `${(plain.cpu - plain.bySongChanges.steady).toFixed(2)} on ${plain.bySongChanges.changesPerMinute.toFixed(1)} changes a minute`
          : ""),
    );
    console.log(
      `floor    the same with the current row's equaliser and dot moving (five frames a second of a few pixels): ` +
        `${equalizer.cpu.toFixed(2)} CPU-s/min, ${(equalizer.cpu - plain.cpu).toFixed(2)} more`,
    );
  }
  goal(`PSS while playing ≤ 1.25 × idle: ${(playingPss / idle.figures.pss).toFixed(2)} ×`, playingPss <= 1.25 * idle.figures.pss);
  if (playingPss > 1.25 * idle.figures.pss) {
    const more = Object.entries(playingMost.byName)
      .map(([name, mib]) => [name, mib - (idle.figures.byName[name] ?? 0)])
      .sort((a, b) => b[1] - a[1])
      .map(([name, mib]) => `${name} ${mib >= 0 ? "+" : ""}${mib.toFixed(0)}`)
      .join(", ");
    console.log(`         beyond idle (MiB by process, at the end of ${results.find((r) => r.figures === playingMost).label}): ${more}`);
  }
  goal(`PSS growth over ${GROWTH_S} s < 3 %: ${growthPercent.toFixed(1)} %`, growthPercent < 3);
  goal(`PSS over ${GROWTH_S} s never above 1.1 × its median: ${spike.toFixed(2)} ×`, spike <= 1.1);
  if (spike > 1.1) console.log(`         at the highest (MiB by process): ${byProcess(growth, growth.peak.byName)}`);
  const states = results.map(({ label, figures: { cpu, pss: mib, load } }) => ({ label, cpu, pss: mib, load }));
  console.log("figures " + JSON.stringify({ backend: backendName, startMs, floor: floor.cpu, idlePss: idle.figures.pss, states, growthPercent, spike }));
} finally {
  await app?.stop();
  await services?.close();
  rmSync(scratch, { recursive: true, force: true, maxRetries: 10 });
}
