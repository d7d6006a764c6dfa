import { describe, expect, it } from "vitest";
import type { Track } from "../shared/trackTypes";
import { apiAddTracksToLibraryPlaylist, apiCreateLibraryPlaylist } from "./libraryPlaylistEdits";
import { apiFetchAllPlaylistTracks, apiFetchAndCacheFullPlaylist } from "./playlists";
import { apiFetchUserPlaylists } from "./userPlaylists";
import { DEV, setUpWebApiHarness, USER } from "../test/fakes/webApiHarness";

const api = setUpWebApiHarness();
const auth = { developerToken: DEV, userToken: USER };
const song = (id: string): Track => ({ id, catalogId: id, title: `Song ${id}`, artist: "Artist", duration: 180 });
const storedPlaylist = (id: string) => api.host.bridge.invoke("db_get_playlist", { id }) as Promise<{ track_ids: string } | null>;
const songIds = async (playlistId: string) => (await apiFetchAllPlaylistTracks(DEV, "us", playlistId, true, USER)).map((t) => t.id);

describe("library playlist edits", () => {
  it("a new playlist with a song is listed, holds the song and is kept in the local store; songs added come after it", async () => {
    const created = await apiCreateLibraryPlaylist(auth, "  Night Drive ", [song("1000000003")]);
    expect(created).toMatchObject({ name: "Night Drive", canEdit: true, isFavoritePlaylist: false });
    expect((await apiFetchUserPlaylists(DEV, USER)).map((p) => p.name)).toContain("Night Drive");
    expect(await songIds(created.id)).toEqual(["1000000003"]);
    expect(JSON.parse((await storedPlaylist(created.id))!.track_ids)).toEqual(["1000000003"]);

    await apiAddTracksToLibraryPlaylist(auth, created.id, [song("1000000007"), song("1000000001")]);
    expect(await songIds(created.id)).toEqual(["1000000003", "1000000007", "1000000001"]);
    expect(JSON.parse((await storedPlaylist(created.id))!.track_ids)).toEqual(["1000000003", "1000000007", "1000000001"]);
  });

  it("adds to a cached playlist of the library, and its changed date makes the next revalidation fetch it", async () => {
    const before = await apiFetchAndCacheFullPlaylist(DEV, "us", "p.fenwa-lib-road", true, USER);
    await apiAddTracksToLibraryPlaylist(auth, "p.fenwa-lib-road", [song("1000000011")]);
    expect((await songIds("p.fenwa-lib-road")).at(-1)).toBe("1000000011");
    expect(JSON.parse((await storedPlaylist("p.fenwa-lib-road"))!.track_ids).at(-1)).toBe("1000000011");
    const after = await apiFetchUserPlaylists(DEV, USER);
    expect(after.find((p) => p.id === "p.fenwa-lib-road")?.lastModifiedDate).not.toBe(before.lastModifiedDate);
  });

  it.each([
    { name: "a playlist the user cannot edit", run: () => apiAddTracksToLibraryPlaylist(auth, "p.fenwa-lib-favorites", [song("1000000002")]), status: 403 },
    { name: "an unknown playlist", run: () => apiAddTracksToLibraryPlaylist(auth, "p.nope", [song("1000000002")]), status: 404 },
    { name: "an unknown song", run: () => apiAddTracksToLibraryPlaylist(auth, "p.fenwa-lib-road", [song("1000000002"), song("999")]), status: 400 },
    { name: "a new playlist with an unknown song", run: () => apiCreateLibraryPlaylist(auth, "Bad", [song("999")]), status: 400 },
  ])("refuses $name, changing nothing", async ({ run, status }) => {
    await apiFetchAndCacheFullPlaylist(DEV, "us", "p.fenwa-lib-road", true, USER);
    const stored = (await storedPlaylist("p.fenwa-lib-road"))!.track_ids;
    const listed = (await apiFetchUserPlaylists(DEV, USER)).map((p) => p.id);
    await expect(run()).rejects.toThrow(`HTTP ${status}`);
    expect((await storedPlaylist("p.fenwa-lib-road"))!.track_ids).toBe(stored);
    expect(await songIds("p.fenwa-lib-road")).toEqual(JSON.parse(stored));
    expect((await apiFetchUserPlaylists(DEV, USER)).map((p) => p.id)).toEqual(listed);
  });

  it("an empty name asks nothing of the service", async () => {
    await expect(apiCreateLibraryPlaylist(auth, "   ", [])).rejects.toThrow();
    expect(api.requests()).toEqual([]);
  });
});
