import { expect, test } from "./app";

test("suggests, searches and pages songs independently of albums", async ({ app, page }) => {
  await app.signIn();
  const box = page.getByRole("searchbox");
  await box.fill("ro");
  await expect(page.getByTestId("search-suggestions")).toContainText("Room 1");
  await box.fill("room");
  await box.press("Enter");
  await expect(page.getByTestId("search-suggestions")).toHaveCount(0);

  const search = app.panel("search");
  await expect(search.getByTestId("search-title")).toHaveText("“room” 的搜索结果");
  await search.getByRole("tab", { name: /单曲/ }).click();
  await expect(search.getByTestId("track-row")).toHaveCount(25);
  await search.getByRole("button", { name: "加载更多搜索结果" }).click();
  await expect(search.getByTestId("track-row")).toHaveCount(50);
  await expect(search.getByRole("tab", { name: "单曲 (50)" })).toBeVisible();
  await app.screenshotBothThemes("search");

  // Clearing the box on the search tab returns to browse.
  await page.getByRole("button", { name: "清空并收起" }).click();
  await expect(app.panel("browse")).toHaveAttribute("aria-hidden", "false");
});

test("opens an album and an artist from the results", async ({ app }) => {
  await app.signIn();
  await app.search("Mira");
  const search = app.panel("search");

  await search.getByRole("button", { name: "Harbour Lights" }).first().click();
  const detail = app.panel("playlist-detail");
  await expect(detail.getByTestId("detail-title")).toHaveText("Harbour Lights");
  await expect(detail.getByText("官方完整专辑")).toBeVisible();
  await expect(detail.getByTestId("track-row")).toHaveCount(4);
  await detail.getByRole("button", { name: "返回" }).click();
  await expect(search).toHaveAttribute("aria-hidden", "false");

  await search.getByRole("button", { name: /Mira Solen/ }).first().click();
  const artist = app.panel("artist-detail");
  await expect(artist.getByTestId("detail-title")).toHaveText("Mira Solen");
  await expect(artist.getByTestId("track-row").first()).toBeVisible();
  await expect(artist.getByTestId("artist-all-loaded")).toBeVisible();
  await app.screenshotBothThemes("artist-detail");
  await artist.getByRole("button", { name: "返回搜索结果" }).click();
  await expect(search).toHaveAttribute("aria-hidden", "false");
});

test("a search without an answer says the network failed, and Retry searches again", async ({ app, page }) => {
  await app.signIn();
  const searchRequest = /\/v1\/catalog\/[^/]+\/search\?/;
  await page.route(searchRequest, (route) => route.abort("internetdisconnected"));
  await app.search("room");
  const search = app.panel("search");
  await expect(search.getByText("网络连接失败，请检查网络连接")).toBeVisible();
  await expect(search.getByText(/未找到与/)).toHaveCount(0);

  await page.unroute(searchRequest);
  await search.getByRole("button", { name: "重试" }).click();
  await expect(search.getByTestId("track-row").first()).toBeVisible();
  await expect(search.getByText("网络连接失败，请检查网络连接")).toHaveCount(0);
});
