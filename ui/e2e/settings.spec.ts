import { expect, test } from "./app";

test("switches language and theme from the settings", async ({ app, page }) => {
  await app.signIn();
  await page.getByRole("button", { name: "偏好设置与账户" }).click();
  const dialog = page.getByRole("dialog", { name: "偏好设置" });
  await expect(dialog).toBeVisible();
  await app.screenshotBothThemes("settings");

  await dialog.getByRole("button", { name: "English" }).click();
  await expect(page.getByRole("dialog", { name: "Preferences" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Browse" })).toBeVisible();
  await page.getByRole("button", { name: /Pearl Light/ }).click();
  await expect(page.locator("html")).not.toHaveClass(/dark/);
  await page.getByRole("button", { name: "Save & Close" }).last().click();
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await app.screenshotBothThemes("browse-english");

  // Both choices survive a reload.
  await page.reload();
  await expect(page.getByRole("heading", { name: "Sign in to Apple Music" })).toBeVisible();
  await expect(page.locator("html")).not.toHaveClass(/dark/);
});

test("checks for an update and shows the notice of an announced one", async ({ app, page }) => {
  await app.signIn();
  await page.evaluate(() => (window.__fakeHost!.availableUpdate = "0.0.62"));
  await page.getByRole("button", { name: "偏好设置与账户" }).click();
  await page.getByRole("button", { name: "检查更新" }).click();
  await expect(page.getByText("发现新版本 v0.0.62")).toBeVisible();
  await page.keyboard.press("Escape");

  await page.evaluate(() => window.__fakeHost!.emit("update-available", "0.0.62"));
  const notice = page.getByTestId("update-notice");
  await expect(notice).toContainText("发现新版本");
  await expect(notice).toContainText("v0.0.62");
  await app.screenshotBothThemes("update-notice");
  await notice.getByRole("button", { name: "忽略" }).last().click();
  await expect(notice).toHaveCount(0);
});

test("pins a playlist to the sidebar and opens it from there", async ({ app, page }) => {
  await app.signIn();
  await page.getByRole("button", { name: "播放列表" }).first().click();
  const playlists = app.panel("playlists");
  await expect(playlists.getByRole("button", { name: "Road Trip" })).toBeVisible();
  await playlists.getByRole("button", { name: "Road Trip" }).hover();
  await playlists.getByRole("button", { name: "固定到侧边栏" }).first().click();
  const sidebar = page.getByTestId("pinned-sidebar");
  await expect(sidebar.getByRole("button")).toHaveCount(1);
  await app.screenshotBothThemes("playlists");
  await sidebar.getByRole("button").first().click();
  await expect(app.panel("playlist-detail").getByTestId("detail-title")).toBeVisible();
  await expect(app.panel("playlist-detail").getByText("个人资料库歌单")).toBeVisible();
});
