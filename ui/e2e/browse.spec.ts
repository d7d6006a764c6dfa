import { expect, test } from "./app";

test("signs in with a token and browses stations and featured playlists", async ({ app, page }) => {
  await expect(page.getByRole("heading", { name: "登录 Apple 账号" })).toBeVisible();
  await app.screenshotBothThemes("sign-in");
  await app.signIn();

  const browse = app.panel("browse");
  await expect(browse.getByRole("heading", { name: "专属推荐" })).toBeVisible();
  await expect(browse.getByRole("button", { name: "我的电台" })).toBeVisible();
  await expect(browse.getByRole("heading", { name: "官方精选" })).toBeVisible();
  await expect(browse.getByRole("button", { name: "今日热门" })).toBeVisible();
  await expect(browse.getByRole("button", { name: "今日最佳" })).toBeVisible();
  await expect(page.getByTestId("status-text")).toContainText("Apple 账号已授权 [US]");
  await app.screenshotBothThemes("browse");

  // A featured playlist opens as a catalogue playlist; back returns to browse.
  await browse.getByRole("button", { name: "今日热门" }).click();
  const detail = app.panel("playlist-detail");
  await expect(detail.getByTestId("detail-title")).toHaveText("今日热门");
  await expect(detail.getByText("Apple Music 精选歌单")).toBeVisible();
  await expect(detail.getByTestId("track-row")).toHaveCount(6);
  await app.screenshotBothThemes("playlist-detail");
  await detail.getByRole("button", { name: "返回" }).click();
  await expect(browse).toHaveAttribute("aria-hidden", "false");
});

test("plays a station from its card", async ({ app, page }) => {
  await app.signIn();
  await app.panel("browse").getByRole("button", { name: "播放电台" }).first().click();
  await expect(app.playerTitle()).not.toHaveText("未在播放");
  await page.getByRole("button", { name: "播放队列" }).click();
  await expect(page.getByTestId("queue-subtitle")).toHaveText("电台模式");
  await expect(page.getByRole("button", { name: "电台推荐流中（不可更改模式）" })).toBeDisabled();
});
