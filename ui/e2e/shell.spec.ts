import { expect, test, type AppPage as App } from "./app";

/** Plays "Harbour Lights" from the search results and waits until the music runs. */
async function playHarbourLights(app: App) {
  await app.search("Harbour");
  await app.panel("search").getByRole("button", { name: "Harbour Lights" }).first().click();
  await app.panel("playlist-detail").getByRole("button", { name: "播放全部" }).click();
  await expect(app.page.getByTestId("player-bar").getByRole("button", { name: "暂停" })).toBeVisible({ timeout: 30_000 });
}

test("the keyboard plays, pauses, seeks and finds the search box", async ({ app, page }) => {
  await app.signIn();
  await playHarbourLights(app);
  const bar = page.getByTestId("player-bar");
  // Focus out of the button that started the music, onto a text that takes no keys.
  await app.panel("playlist-detail").getByTestId("detail-title").click();
  await page.keyboard.press("Space");
  await expect(bar.getByRole("button", { name: "播放", exact: true })).toBeVisible();
  await page.keyboard.press("Space");
  await expect(bar.getByRole("button", { name: "暂停" })).toBeVisible();

  const elapsed = page.getByTestId("time-elapsed");
  await page.keyboard.press("ArrowRight");
  await expect(elapsed).not.toHaveText(/^0:0[0-4]$/);

  await page.keyboard.press("Control+k");
  await expect(page.getByRole("searchbox")).toBeFocused();
  // Space now types into the box instead of pausing.
  await page.keyboard.type("a b");
  await expect(page.getByRole("searchbox")).toHaveValue("Harboura b");
  await expect(bar.getByRole("button", { name: "暂停" })).toBeVisible();
});

test("an artist name leads to the artist page with its albums, and back", async ({ app, page }) => {
  await app.signIn();
  await playHarbourLights(app);
  await page.getByTestId("player-bar").getByRole("button", { name: "Mira Solen" }).click();
  const artist = app.panel("artist-detail");
  await expect(artist.getByTestId("detail-title")).toHaveText("Mira Solen");
  const albums = artist.getByTestId("artist-albums");
  await expect(albums.getByRole("button", { name: "Harbour Lights", exact: true })).toBeVisible();
  await albums.getByRole("button", { name: "Harbour Lights", exact: true }).click();
  await expect(app.panel("playlist-detail").getByTestId("detail-title")).toHaveText("Harbour Lights");
  await app.panel("playlist-detail").getByRole("button", { name: "返回" }).click();
  await expect(artist).toHaveAttribute("aria-hidden", "false");
  await artist.getByRole("button", { name: "随机播放" }).click();
  await expect(page.getByTestId("player-bar").getByRole("button", { name: /随机/ })).toBeVisible();
});

for (const width of [1366, 800]) {
  test(`the expanded search box covers nothing of the header at ${width} px`, async ({ app, page }) => {
    await page.setViewportSize({ width, height: 728 });
    await app.signIn();
    await page.getByRole("button", { name: "偏好设置与账户" }).click();
    await page.getByRole("button", { name: "English" }).click();
    await page.keyboard.press("Escape");
    const box = page.getByRole("searchbox");
    await box.fill("Mira Solen and friends");
    const pill = (await box.locator("xpath=..").boundingBox())!;
    const right = page.getByRole("button", { name: "Preferences" });
    await expect(right).toBeVisible();
    expect(pill.x + pill.width).toBeLessThanOrEqual((await right.boundingBox())!.x);
    const status = page.getByTestId("status-text");
    if (await status.isVisible()) expect(pill.x + pill.width).toBeLessThanOrEqual((await status.boundingBox())!.x);
    else expect(width).toBeLessThan(1024);
    await right.click();
    await expect(page.getByRole("dialog")).toBeVisible();
  });
}
