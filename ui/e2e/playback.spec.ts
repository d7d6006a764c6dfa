import { expect, test, type AppPage as App } from "./app";

const LRC = ["[00:00.50]Morning light on the water", "[00:03.00]Salt on the glass", "[00:06.00]Lantern street at dawn", "[00:09.50]We walk home"].join("\n");
const HARBOUR_LIGHTS = ["1000000001", "1000000002", "1000000003", "1000000004"];

/** Opens an album from the search results. Albums play on in a loop, so a song stays current. */
async function openAlbum(app: App, query: string, album: string) {
  await app.search(query);
  await app.panel("search").getByRole("button", { name: album }).first().click();
  await expect(app.panel("playlist-detail").getByTestId("detail-title")).toHaveText(album);
}

/** Pauses once playback has really started (the fake songs are short and buffer first). */
async function pauseWhenPlaying(app: App) {
  const pause = app.page.getByTestId("player-bar").getByRole("button", { name: "暂停" });
  await expect(pause).toBeVisible({ timeout: 30_000 });
  await pause.click();
  await expect(app.page.getByTestId("player-bar").getByRole("button", { name: "播放", exact: true })).toBeVisible();
}

test("plays an album, skips, changes modes and edits the queue", async ({ app, page }) => {
  await app.signIn();
  await openAlbum(app, "Harbour", "Harbour Lights");
  await app.row("playlist-detail", "Morning Tide").click();
  await expect(app.playerTitle()).toHaveText("Morning Tide");
  const bar = page.getByTestId("player-bar");
  await expect(bar.getByRole("button", { name: "暂停" })).toBeVisible({ timeout: 30_000 });

  await bar.getByRole("button", { name: "下一曲" }).click();
  await expect(app.playerTitle()).toHaveText("Salt and Glass");
  // Previous goes back a song, or to the start of this one once it has played a while.
  await bar.getByRole("button", { name: "上一曲" }).click();
  await expect(page.getByTestId("time-elapsed")).toHaveText(/^0:0[0-2]$/);
  // Paused before anything else: the songs are short, and on a busy machine the
  // steps below take longer than a song, which would end and leave the upcoming list.
  await pauseWhenPlaying(app);

  for (const [from, to] of [
    ["列表循环", "随机播放"],
    ["随机播放", "单曲循环"],
    ["单曲循环", "列表循环"],
  ]) {
    await bar.getByRole("button", { name: from }).click();
    await expect(bar.getByRole("button", { name: to })).toBeVisible();
  }

  await bar.getByRole("button", { name: "播放队列" }).click();
  const queue = page.getByTestId("queue-panel");
  const rows = queue.getByTestId("queue-upcoming").locator("li");
  await expect(rows.first()).toBeVisible();
  const before = await rows.count();
  await app.screenshotBothThemes("queue");
  await rows.first().hover();
  await rows.first().getByRole("button", { name: "从队列移除", exact: true }).click();
  await expect(rows).toHaveCount(before - 1);
  await page.keyboard.press("Escape");
  await expect(queue).toHaveCount(0);
});

test("likes a song, cancels and confirms a block, and lists plays in the history", async ({ app, page }) => {
  await app.signIn();
  await openAlbum(app, "Quiet", "Quiet Engines");
  await app.row("playlist-detail", "Copper Wire").click();
  await pauseWhenPlaying(app);
  const title = (await app.playerTitle().textContent()) ?? "";

  const bar = page.getByTestId("player-bar");
  await bar.getByRole("button", { name: "喜爱" }).click();
  await expect(bar.getByRole("button", { name: "取消喜爱" })).toBeVisible();
  await expect(app.row("playlist-detail", title).getByRole("button", { name: "取消喜爱" })).toBeVisible();

  const blocked = app.row("playlist-detail", "Afterglow");
  await blocked.hover();
  await blocked.getByRole("button", { name: "屏蔽此歌曲" }).click();
  const dialog = page.getByRole("dialog");
  await expect(dialog).toContainText("确定要屏蔽《Afterglow》吗？");
  await dialog.getByRole("button", { name: "取消", exact: true }).click();
  await expect(blocked).not.toHaveAttribute("data-blocked");

  await blocked.hover();
  await blocked.getByRole("button", { name: "屏蔽此歌曲" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "屏蔽此歌曲" }).click();
  await expect(blocked).toHaveAttribute("data-blocked", "true");
  await blocked.click({ force: true });
  await expect(app.playerTitle()).toHaveText(title);

  await page.getByRole("button", { name: "播放历史" }).click();
  const history = app.panel("history");
  await expect(history.getByTestId("track-row").first()).toContainText(title);
  await expect(history.getByTestId("track-row").first()).toContainText("刚刚");
  await app.screenshotBothThemes("history");
});

test("opens the lyrics, follows playback and seeks by clicking a line", async ({ app, page }) => {
  await app.signIn();
  await page.evaluate(
    ({ ids, lrc }) => ids.forEach((id) => window.__fakeHost!.lyrics.set(id, lrc)),
    { ids: HARBOUR_LIGHTS, lrc: LRC },
  );
  await openAlbum(app, "Harbour", "Harbour Lights");
  await app.panel("playlist-detail").getByRole("button", { name: "播放全部" }).click();
  await pauseWhenPlaying(app);

  await page.getByTestId("player-bar").getByRole("button", { name: "沉浸式歌词" }).last().click();
  const lyrics = app.panel("lyrics");
  await expect(lyrics.getByText("Salt on the glass")).toBeVisible();
  await lyrics.getByText("Lantern street at dawn").click();
  await expect(lyrics.locator("button[data-current]")).toHaveText(/Lantern street at dawn/);
  await expect(page.getByTestId("time-elapsed")).toHaveText("0:06");
  await app.screenshotBothThemes("lyrics");
  await page.keyboard.press("Escape");
  await expect(lyrics).toHaveAttribute("aria-hidden", "true");
});

test("in shuffle a clicked Up Next row plays, and a blocked next song is skipped", async ({ app, page }) => {
  await app.signIn();
  await app.panel("browse").getByRole("button", { name: "今日热门" }).click();
  const detail = app.panel("playlist-detail");
  await detail.getByRole("button", { name: "播放全部" }).click();
  const bar = page.getByTestId("player-bar");
  // Paused while the queue is read and edited, so no song ends meanwhile (the fake songs are short).
  await pauseWhenPlaying(app);
  await bar.getByRole("button", { name: "列表循环" }).click();
  await expect(bar.getByRole("button", { name: "随机播放" })).toBeVisible();

  await bar.getByRole("button", { name: "播放队列" }).click();
  const rows = page.getByTestId("queue-upcoming").locator("li");
  await expect(rows).toHaveCount(5);
  const titles = await rows.locator("p:first-child").allTextContents();
  const [third, next, afterNext] = titles.slice(2);
  await rows.nth(2).click();
  await expect(app.playerTitle()).toHaveText(third);
  await pauseWhenPlaying(app);
  await expect(rows.first()).toContainText(next);

  await page.keyboard.press("Escape");
  const blocked = app.row("playlist-detail", next);
  await blocked.hover();
  await blocked.getByRole("button", { name: "屏蔽此歌曲" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "屏蔽此歌曲" }).click();
  await expect(blocked).toHaveAttribute("data-blocked", "true");
  // The engine itself no longer holds the blocked song after the playing one.
  await expect
    .poll(() =>
      page.evaluate(() => {
        const engine = window.MusicKit!.getInstance()!;
        return engine.queue!.items.slice((engine.nowPlayingItemIndex ?? 0) + 1).map((item) => item.title);
      }),
    )
    .not.toContain(next);

  // Play on to the end of the song: the one after the blocked song follows.
  await bar.getByRole("button", { name: "播放", exact: true }).click();
  await expect(bar.getByRole("button", { name: "暂停" })).toBeVisible();
  await page.getByLabel("progress").focus();
  await page.keyboard.press("End");
  await expect(app.playerTitle()).toHaveText(afterNext, { timeout: 20_000 });
});
