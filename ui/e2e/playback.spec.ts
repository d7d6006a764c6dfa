import { expect, test } from "./app";

const LRC = ["[00:00.50]Morning light on the water", "[00:03.00]Salt on the glass", "[00:06.00]Lantern street at dawn", "[00:09.50]We walk home"].join("\n");

test("plays an album, skips, changes modes and edits the queue", async ({ app, page }) => {
  await app.signIn();
  await app.search("Harbour");
  await app.panel("search").getByRole("button", { name: "Harbour Lights" }).first().click();
  await app.row("playlist-detail", "Morning Tide").click();
  await expect(app.playerTitle()).toHaveText("Morning Tide");
  await expect(page.getByRole("button", { name: "暂停" })).toBeVisible();

  await page.getByRole("button", { name: "下一曲" }).click();
  await expect(app.playerTitle()).toHaveText("Salt and Glass");
  await page.getByRole("button", { name: "上一曲" }).click();
  await expect(app.playerTitle()).not.toHaveText("Salt and Glass");

  const mode = page.getByRole("button", { name: "列表循环" });
  await mode.click();
  await expect(page.getByRole("button", { name: "随机播放" }).first()).toBeVisible();
  await page.getByRole("button", { name: "随机播放" }).first().click();
  await expect(page.getByRole("button", { name: "单曲循环" })).toBeVisible();
  await page.getByRole("button", { name: "单曲循环" }).click();
  await expect(page.getByRole("button", { name: "列表循环" })).toBeVisible();

  await page.getByRole("button", { name: "播放队列" }).click();
  const queue = page.getByTestId("queue-panel");
  const before = await queue.getByTestId("queue-upcoming").locator("li").count();
  expect(before).toBeGreaterThan(1);
  await app.screenshotBothThemes("queue");
  await queue.getByTestId("queue-upcoming").locator("li").first().hover();
  await queue.getByRole("button", { name: "从队列移除" }).first().click();
  await expect(queue.getByTestId("queue-upcoming").locator("li")).toHaveCount(before - 1);
  await page.keyboard.press("Escape");
  await expect(queue).toHaveCount(0);

  await page.getByRole("button", { name: "暂停" }).click();
  await expect(page.getByRole("button", { name: "播放", exact: true })).toBeVisible();
});

test("likes a song, cancels and confirms a block, and lists plays in the history", async ({ app, page }) => {
  await app.signIn();
  await app.search("Lanterns");
  const search = app.panel("search");
  await search.getByRole("tab", { name: /单曲/ }).click();

  await app.row("search", "Copper Wire").click();
  await expect(app.playerTitle()).toHaveText("Copper Wire");
  await page.getByTestId("player-bar").getByRole("button", { name: "喜爱" }).click();
  await expect(page.getByTestId("player-bar").getByRole("button", { name: "取消喜爱" })).toBeVisible();
  await expect(app.row("search", "Copper Wire").getByRole("button", { name: "取消喜爱" })).toBeVisible();

  const night = app.row("search", "Night Shift");
  await night.hover();
  await night.getByRole("button", { name: "屏蔽此歌曲" }).click();
  await expect(page.getByRole("dialog")).toContainText("确定要屏蔽《Night Shift》吗？");
  await page.getByRole("button", { name: "取消" }).click();
  await expect(night).not.toHaveAttribute("data-blocked");

  await night.hover();
  await night.getByRole("button", { name: "屏蔽此歌曲" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "屏蔽此歌曲" }).click();
  await expect(night).toHaveAttribute("data-blocked", "true");
  await night.click();
  await expect(app.playerTitle()).toHaveText("Copper Wire");

  await page.getByRole("button", { name: "播放历史" }).click();
  const history = app.panel("history");
  await expect(history.getByTestId("track-row").first()).toContainText("Copper Wire");
  await expect(history.getByTestId("track-row").first()).toContainText("刚刚");
  await app.screenshotBothThemes("history");
});

test("opens the lyrics, follows playback and seeks by clicking a line", async ({ app, page }) => {
  await app.signIn();
  await page.evaluate((lrc) => window.__fakeHost!.lyrics.set("1000000001", lrc), LRC);
  await app.search("Morning Tide");
  await app.panel("search").getByRole("tab", { name: /单曲/ }).click();
  await app.row("search", "Morning Tide").click();
  await expect(app.playerTitle()).toHaveText("Morning Tide");

  await page.getByTestId("player-bar").getByRole("button", { name: "沉浸式歌词" }).last().click();
  const lyrics = app.panel("lyrics");
  await expect(lyrics.getByText("Salt on the glass")).toBeVisible();
  await lyrics.getByText("We walk home").click();
  await expect(lyrics.locator("button[data-current]")).toHaveText(/We walk home/);
  await expect(page.getByTestId("time-elapsed")).toHaveText(/0:(09|1\d)/);
  await app.screenshotBothThemes("lyrics");
  await page.keyboard.press("Escape");
  await expect(lyrics).toHaveAttribute("aria-hidden", "true");
});
