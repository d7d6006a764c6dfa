// The .deb as a user gets it, unpacked in a throwaway folder (never installed
// on the machine): its files, the dependencies dpkg-shlibdeps found,
// /usr/bin/fenwa linking Qt 6 WebEngine, its desktop entry starting it, and
// the unpacked program opening the Chromium window against the fake services
// with a stub Widevine module in a Firefox profile, which the sound card names.
// FENWA_DEB names the package; without it the one FENWA_BUILD_DIR (default
// build-ci) holds, or else one cpack builds there. Run with --experimental-websocket.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";

import { startFakeServices } from "../../dev/fake-services/server.mjs";
import { ChromiumSession } from "../../host/tests/window/chromium_session.mjs";
import { freePort, startDesktop } from "../../host/tests/window/harness.mjs";
import { Window } from "../../e2e/window.mjs";

const run = promisify(execFile);
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const ARTEFACTS = path.join(ROOT, "e2e", "test-results");
const BUILD = path.resolve(ROOT, process.env.FENWA_BUILD_DIR ?? "build-ci");
const ENTRY = "usr/share/applications/com.quelmint.fenwa.desktop";
const FIREFOX_CDM = ".mozilla/firefox/k3x9q2.default-release/gmp-widevinecdm/4.10.2830.0";

async function packagePath() {
  if (process.env.FENWA_DEB) return path.resolve(process.env.FENWA_DEB);
  // The package the build made already (the release preset's cpack).
  const made = readdirSync(BUILD).find((name) => /^fenwa_.*\.deb$/.test(name));
  if (made) return path.join(BUILD, made);
  const folder = path.join(BUILD, "package");
  rmSync(folder, { recursive: true, force: true });
  await run("cpack", ["-G", "DEB", "-B", folder], { cwd: BUILD, maxBuffer: 1 << 24 });
  const deb = readdirSync(folder).find((name) => /^fenwa_.*\.deb$/.test(name));
  assert.ok(deb, `no fenwa_*.deb in ${folder}`);
  return path.join(folder, deb);
}

/** `readelf -d`'s NEEDED libraries and any RPATH or RUNPATH of `file`. */
async function dynamicSection(file) {
  const { stdout } = await run("readelf", ["-d", file], { maxBuffer: 1 << 22 });
  return {
    needed: [...stdout.matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)].map((m) => m[1]),
    paths: [...stdout.matchAll(/\((?:RPATH|RUNPATH)\)\s+Library \w+: \[([^\]]+)\]/g)].map((m) => m[1]),
  };
}

let deb;
let unpacked;

before(async () => {
  deb = await packagePath();
  unpacked = mkdtempSync(path.join(os.tmpdir(), "fenwa-package-"));
  await run("dpkg-deb", ["-x", deb, unpacked]);
});
after(() => {
  if (unpacked) rmSync(unpacked, { recursive: true, force: true });
});

describe("the .deb, unpacked", { timeout: 300000 }, () => {
  test("holds both programs, the desktop entry, the metainfo and the icons", async () => {
    const { stdout } = await run("dpkg-deb", ["-c", deb], { maxBuffer: 1 << 22 });
    const files = stdout.split("\n").filter(Boolean).map((line) => line.split(/\s+/).slice(5).join(" "));
    for (const file of [
      "./usr/bin/fenwa",
      "./usr/bin/fenwa-webkitgtk",
      `./${ENTRY}`,
      "./usr/share/metainfo/com.quelmint.fenwa.metainfo.xml",
      "./usr/share/icons/hicolor/scalable/apps/com.quelmint.fenwa.svg",
      "./usr/share/icons/hicolor/256x256/apps/com.quelmint.fenwa.png",
    ]) {
      assert.ok(files.includes(file), `${file} missing from ${files.join(", ")}`);
    }
  });

  test("depends on Qt 6 WebEngine, its renderer program and WebKitGTK by Debian's package names", async () => {
    const { stdout } = await run("dpkg-deb", ["-f", deb, "Depends"]);
    const packages = stdout.split(",").map((entry) => entry.trim().split(/\s/)[0]);
    for (const name of ["libqt6webenginewidgets6", "libqt6webenginecore6", "libqt6webenginecore6-bin", "libwebkit2gtk-4.1-0"]) {
      assert.ok(packages.includes(name), `${name} not in ${stdout.trim()}`);
    }
  });

  test("/usr/bin/fenwa is the Chromium program and fenwa-webkitgtk the WebKitGTK one, neither bound to the build folder", async () => {
    const chromium = await dynamicSection(path.join(unpacked, "usr/bin/fenwa"));
    const webkit = await dynamicSection(path.join(unpacked, "usr/bin/fenwa-webkitgtk"));
    assert.ok(chromium.needed.includes("libQt6WebEngineCore.so.6"), chromium.needed.join(" "));
    assert.ok(chromium.needed.includes("libQt6WebEngineWidgets.so.6"), chromium.needed.join(" "));
    assert.ok(!chromium.needed.some((lib) => lib.startsWith("libwebkit2gtk")), chromium.needed.join(" "));
    assert.ok(webkit.needed.includes("libwebkit2gtk-4.1.so.0"), webkit.needed.join(" "));
    assert.deepEqual([...chromium.paths, ...webkit.paths].filter((p) => p.includes(BUILD) || p.includes(ROOT)), []);
    const { stdout } = await run("ldd", [path.join(unpacked, "usr/bin/fenwa")], { maxBuffer: 1 << 22 });
    assert.doesNotMatch(stdout, /not found/);
  });

  test("the desktop entry starts fenwa, and offers fenwa-webkitgtk as its second action", async () => {
    await run("desktop-file-validate", [path.join(unpacked, ENTRY)]);
    const entry = readFileSync(path.join(unpacked, ENTRY), "utf8");
    const execs = [...entry.matchAll(/^Exec=(\S+)/gm)].map((m) => m[1]);
    assert.deepEqual(execs, ["fenwa", "fenwa-webkitgtk"]);
  });

  // The stub is no real library: Chromium is handed it and grants Widevine
  // access, but its CDM does not load; the sound card names the module, where
  // it came from, that only previews play and what to do.
  test("the unpacked fenwa opens the Chromium window, finds a Firefox profile's module and says so in the sound card", async () => {
    const services = await startFakeServices();
    const desktop = await startDesktop();
    let session;
    try {
      const home = desktop.home;
      mkdirSync(path.join(home, FIREFOX_CDM), { recursive: true });
      writeFileSync(path.join(home, ".mozilla/firefox/profiles.ini"), "[Profile0]\nName=default-release\nIsRelative=1\nPath=k3x9q2.default-release\nDefault=1\n");
      writeFileSync(path.join(home, FIREFOX_CDM, "libwidevinecdm.so"), "stub");
      writeFileSync(
        path.join(home, FIREFOX_CDM, "manifest.json"),
        JSON.stringify({ name: "WidevineCdm", version: "4.10.2830.0", "x-cdm-interface-versions": "10", "x-cdm-module-versions": "4" }),
      );
      session = await ChromiumSession.start(path.join(unpacked, "usr/bin/fenwa"), [], { ...desktop.env, ...services.env }, await freePort());
      const page = new Window(session);
      const settings = await page.eval(`() => window.__FENWA__.settings`);
      assert.equal(settings.webEngine, "chromium");
      assert.equal(settings.widevine, true);
      assert.deepEqual(settings.widevineCdm, {
        version: "4.10.2830.0",
        library: path.join(home, FIREFOX_CDM, "libwidevinecdm.so"),
        source: "firefox",
      });
      await page.click("body", "Enter Token Manually");
      await page.type("form input", services.options.musicUserToken);
      await page.click("body", "Apply Token & Sign In");
      await page.click("[data-testid=app-header]", "Preferences");
      const block = await page.waitFor("the sound card's playback block", `() => $("[data-testid=playback-capability]")?.textContent`);
      assert.match(block, /Chromium \(Qt WebEngine\)/);
      assert.match(block, /4\.10\.2830\.0, from a Firefox profile/);
      assert.match(block, /Previews only/);
      assert.match(block, /given to the engine but did not load/);
      await page.eval(`() => $("[data-testid=playback-capability]").scrollIntoView({ block: "center" })`);
      await page.screenshot(path.join(ARTEFACTS, "package-sound-card.png"));
    } finally {
      await session?.end();
      await desktop.stop();
      await services.close();
    }
  });
});
