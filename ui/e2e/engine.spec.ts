// The engine against the MusicKit stand-in in a real browser: a token
// sign-in, then a queue that moves on by itself when the audio of each song
// ends (the stand-in's <audio> element plays the fake services' tones).
import { expect, test } from "./app";

/** Moves the stand-in's audio to half a second before the end of the song. */
async function nearTheEnd(page: import("@playwright/test").Page) {
  await page.waitForFunction(() => {
    const audio = document.querySelector("audio");
    return audio !== null && Number.isFinite(audio.duration) && !audio.paused;
  });
  await page.evaluate(() => {
    const audio = document.querySelector("audio")!;
    audio.currentTime = Math.max(0, audio.duration - 0.5);
  });
}

test("signs in with a token and plays a queue that advances with the audio", async ({ app, page }) => {
  await app.signIn();
  await app.search("Harbour");
  await app.panel("search").getByRole("button", { name: "Harbour Lights" }).first().click();
  await app.row("playlist-detail", "Morning Tide").click();
  await expect(app.playerTitle()).toHaveText("Morning Tide");

  for (const next of ["Salt and Glass", "Lantern Street"]) {
    await nearTheEnd(page);
    await expect(app.playerTitle()).toHaveText(next);
  }
  const played = await page.evaluate(() => window.__fakeHost!.callsTo("db_record_play").map((c) => (c.record as { track_title: string }).track_title));
  expect(played).toEqual(["Morning Tide", "Salt and Glass", "Lantern Street"]);
});
