import { expect, test, type AppPage } from "./app";

const PLAYLIST_ID = "p.fenwa-lib-rooms";
const PLAYLIST_NAME = "Hundred Rooms (Library)";

async function openFromPlaylistsTab(app: AppPage) {
  await app.page.getByRole("navigation", { name: "tabs" }).getByRole("button", { name: "播放列表" }).click();
  await app.panel("playlists").getByRole("button", { name: PLAYLIST_NAME }).click();
}

/** Checks the detail view shows the whole playlist: title, count, first and last song. */
async function expectWholePlaylist(app: AppPage) {
  const detail = app.panel("playlist-detail");
  await expect(detail.getByTestId("detail-title")).toHaveText(PLAYLIST_NAME);
  await expect(detail.getByTestId("detail-count")).toContainText("共 120 首歌曲");
  await expect(detail.getByTestId("track-row").first()).toContainText(/Room 1(?!\d)/);
  // Only visible rows are rendered: scroll to the end for the last song.
  await detail.getByTestId("playlist-detail-view").evaluate((view) => view.scrollTo(0, view.scrollHeight));
  await expect(app.row("playlist-detail", "Room 120")).toBeVisible();
}

function storedPlaylist(app: AppPage) {
  return app.page.evaluate(async (id) => {
    const host = window.__fakeHost!;
    const record = (await host.bridge.invoke("db_get_playlist", { id })) as {
      name: string;
      track_ids: string | null;
      track_count: number;
      last_modified_date: string | null;
    } | null;
    const ids = record?.track_ids ? (JSON.parse(record.track_ids) as string[]) : [];
    const songs = (await host.bridge.invoke("db_get_tracks_by_ids", { ids })) as unknown[];
    return record && { name: record.name, ids: ids.length, count: record.track_count, modified: record.last_modified_date, songs: songs.length };
  }, PLAYLIST_ID);
}

test("caches the 120-song library playlist and reopens it from the local store before any answer", async ({ app, page }) => {
  await app.signIn();

  // First opening: fetched in full across the 100-song page limit, then cached.
  await openFromPlaylistsTab(app);
  await expectWholePlaylist(app);
  await expect
    .poll(() => storedPlaylist(app))
    .toEqual({ name: PLAYLIST_NAME, ids: 120, count: 120, modified: "2026-12-10T09:00:00Z", songs: 120 });

  await app.panel("playlist-detail").getByRole("button", { name: "返回" }).click();
  await expect(app.panel("playlists")).toHaveAttribute("aria-hidden", "false");
  const readsBefore = await page.evaluate((id) => window.__fakeHost!.callsTo("db_get_playlist").filter((a) => a.id === id).length, PLAYLIST_ID);

  // Second opening while the web API holds every answer back.
  await app.holdServices("/v1/");
  try {
    await app.panel("playlists").getByRole("button", { name: PLAYLIST_NAME }).click();
    await expectWholePlaylist(app);
    await expect(app.panel("playlist-detail").getByText("个人资料库歌单")).toBeVisible();
    const readsAfter = await page.evaluate((id) => window.__fakeHost!.callsTo("db_get_playlist").filter((a) => a.id === id).length, PLAYLIST_ID);
    expect(readsAfter).toBeGreaterThan(readsBefore);

    // The background check asks for one song and is still unanswered; nothing fetches the playlist in full.
    await expect
      .poll(() => app.heldRequests())
      .toContainEqual(expect.stringMatching(new RegExp(`^/v1/me/library/playlists/${PLAYLIST_ID}\\?.*limit\\[tracks\\]=1(&|$)`)));
    const held = await app.heldRequests();
    expect(held.filter((target) => target.includes(PLAYLIST_ID) && !/limit\[tracks\]=1(&|$)/.test(target))).toEqual([]);
  } finally {
    await app.releaseServices();
  }

  // Unchanged on the service: the check answers and the cached playlist stays on screen.
  await expect.poll(() => app.heldRequests()).toEqual([]);
  await expect(app.panel("playlist-detail").getByTestId("detail-count")).toContainText("共 120 首歌曲");
});
