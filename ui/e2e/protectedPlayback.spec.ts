// The MusicKit stand-in's two paths in a real browser: with ClearKey granted a
// song plays full length, encrypted, through Media Source Extensions with the
// key from the fake licence server; without encrypted media the clear preview
// plays, cut at the preview length.
import { PREVIEW_SECONDS } from "../../dev/fake-services/server.mjs";
import { expect, test, type AppPage as App } from "./app";

/** "Homeward" (19 s) is longer than a preview. */
async function playHomeward(app: App) {
  await app.signIn();
  await app.search("Paper Birds");
  await app.panel("search").getByRole("button", { name: "Paper Birds" }).first().click();
  await app.row("playlist-detail", "Homeward").click();
  await expect(app.playerTitle()).toHaveText("Homeward");
  await app.page.waitForFunction(() => {
    const audio = document.querySelector("audio");
    return audio !== null && !audio.paused && audio.currentTime > 0.2;
  }, undefined, { timeout: 30_000 });
}

function audioState(app: App) {
  return app.page.evaluate(() => {
    const audio = document.querySelector("audio")!;
    return { src: audio.src, encrypted: audio.mediaKeys !== null, duration: audio.duration };
  });
}

test("plays an encrypted song full length past the preview", async ({ app, page }) => {
  await playHomeward(app);
  const state = await audioState(app);
  expect(state.src).toMatch(/^blob:/);
  expect(state.encrypted).toBe(true);
  expect(state.duration).toBeGreaterThan(18);

  await page.evaluate((at) => {
    document.querySelector("audio")!.currentTime = at;
  }, PREVIEW_SECONDS - 0.5);
  await page.waitForFunction((past) => {
    const audio = document.querySelector("audio")!;
    return window.MusicKit?.getInstance()?.nowPlayingItem?.id === "1000000012" && !audio.paused && audio.currentTime > past;
  }, PREVIEW_SECONDS + 1, { timeout: 30_000 });
});

test("plays the clear preview when the web view has no encrypted media", async ({ app, page }) => {
  await page.addInitScript(() => {
    delete (Navigator.prototype as Partial<Navigator>).requestMediaKeySystemAccess;
  });
  await app.open();
  await playHomeward(app);
  const state = await audioState(app);
  expect(state.src).toMatch(/\/fake-media\/songs\/1000000012\.wav$/);
  expect(state.encrypted).toBe(false);
  expect(state.duration).toBeCloseTo(PREVIEW_SECONDS, 1);
});
