// The MusicKit stand-in's two paths in a real browser: with ClearKey granted a
// song plays full length, encrypted, through Media Source Extensions with the
// key from the fake licence server; without encrypted media the clear preview
// plays, cut at the preview length.
import { PREVIEW_SECONDS } from "../../dev/fake-services/server.mjs";
import { expect, test, type AppPage as App } from "./app";

interface HomewardWatch {
  /** The audio element when "Homeward" had begun to play. */
  started: { src: string; encrypted: boolean; duration: number } | null;
  /** The furthest playback time "Homeward" reached after that. */
  furthest: number;
}

/**
 * Plays "Homeward" (19 s, longer than a preview). A watch inside the page
 * notes the audio element once the song plays and at once sends it to half a
 * second before the preview's end, then keeps the furthest time it reaches:
 * the song is short, and on a busy machine the test's own polling could see
 * it only after it has ended and the album has moved on.
 */
async function playHomeward(app: App): Promise<() => Promise<HomewardWatch>> {
  await app.signIn();
  await app.page.evaluate((seekTo) => {
    const watch: HomewardWatch = { started: null, furthest: 0 };
    (window as unknown as { homeward: HomewardWatch }).homeward = watch;
    // Media events do not bubble; a capturing listener on the document still hears them.
    document.addEventListener("timeupdate", (event) => {
      const audio = event.target as HTMLAudioElement;
      if (window.MusicKit?.getInstance()?.nowPlayingItem?.id !== "1000000012" || audio.paused) return;
      if (watch.started) {
        watch.furthest = Math.max(watch.furthest, audio.currentTime);
      } else if (audio.currentTime > 0.2) {
        watch.started = { src: audio.src, encrypted: audio.mediaKeys !== null, duration: audio.duration };
        audio.currentTime = seekTo;
      }
    }, true);
  }, PREVIEW_SECONDS - 0.5);
  await app.search("Paper Birds");
  await app.panel("search").getByRole("button", { name: "Paper Birds" }).first().click();
  await app.row("playlist-detail", "Homeward").click();
  await expect(app.playerTitle()).toHaveText("Homeward");
  const watch = () => app.page.evaluate(() => (window as unknown as { homeward: HomewardWatch }).homeward);
  await expect.poll(async () => (await watch()).started !== null, { timeout: 30_000 }).toBe(true);
  return watch;
}

test("plays an encrypted song full length past the preview", async ({ app }) => {
  const watch = await playHomeward(app);
  const { started } = await watch();
  expect(started!.src).toMatch(/^blob:/);
  expect(started!.encrypted).toBe(true);
  expect(started!.duration).toBeGreaterThan(18);
  await expect.poll(async () => (await watch()).furthest, { timeout: 30_000 }).toBeGreaterThan(PREVIEW_SECONDS + 1);
});

test("plays the clear preview when the web view has no encrypted media", async ({ app, page }) => {
  await page.addInitScript(() => {
    delete (Navigator.prototype as Partial<Navigator>).requestMediaKeySystemAccess;
  });
  await app.open();
  const watch = await playHomeward(app);
  const { started } = await watch();
  expect(started!.src).toMatch(/\/fake-media\/songs\/1000000012\.wav$/);
  expect(started!.encrypted).toBe(false);
  expect(started!.duration).toBeCloseTo(PREVIEW_SECONDS, 1);
});
