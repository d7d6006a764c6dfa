import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useCatalogSearch, type SearchOptions, type SearchPage } from "./useCatalogSearch";

type Page = SearchPage<string, string, string>;

function page(partial: Partial<Page>): Page {
  return { songs: [], albums: [], artists: [], hasMoreSongs: false, hasMoreAlbums: false, nextOffset: 25, ...partial };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("useCatalogSearch", () => {
  it("drops the answer of an older search that arrives last", async () => {
    const first = deferred<Page>();
    const second = deferred<Page>();
    const search = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { result, rerender } = renderHook(({ q }) => useCatalogSearch(search, q), { initialProps: { q: "  mira " } });
    rerender({ q: "jun" });
    expect(search.mock.calls.map((c) => c[0])).toEqual(["mira", "jun"]);

    await act(async () => second.resolve(page({ songs: ["jun song"] })));
    expect(result.current.searching).toBe(false);
    await act(async () => first.resolve(page({ songs: ["mira song"] })));
    expect(result.current.results.songs).toEqual(["jun song"]);
    expect(result.current.query).toBe("jun");
  });

  it("ignores a blank query and keeps results when a search fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const search = vi.fn().mockResolvedValueOnce(page({ albums: ["a"] })).mockRejectedValueOnce(new Error("down"));
    const { result, rerender } = renderHook(({ q }) => useCatalogSearch(search, q), { initialProps: { q: "   " } });
    expect(search).not.toHaveBeenCalled();
    expect(result.current.hasSearched).toBe(false);
    rerender({ q: "x" });
    await waitFor(() => expect(result.current.results.albums).toEqual(["a"]));
    rerender({ q: "y" });
    await waitFor(() => expect(result.current.searching).toBe(false));
    expect(result.current.results.albums).toEqual(["a"]);
    expect(error).toHaveBeenCalledWith("[SearchView search error]", expect.any(Error));
  });

  it("pages songs and albums independently from their own offsets", async () => {
    const search = vi.fn(async (_q: string, options: SearchOptions): Promise<Page> => {
      if (options.types.length === 3) {
        return page({ songs: ["s1"], albums: ["a1"], hasMoreSongs: true, hasMoreAlbums: true, nextOffset: 25 });
      }
      return options.types[0] === "songs"
        ? page({ songs: ["s2"], hasMoreSongs: false, nextOffset: options.offset + 25 })
        : page({ albums: ["a2"], hasMoreAlbums: true, nextOffset: options.offset + 25 });
    });
    const { result } = renderHook(() => useCatalogSearch(search, "q"));
    await waitFor(() => expect(result.current.results.songs).toEqual(["s1"]));

    await act(() => result.current.loadMore("songs"));
    await act(() => result.current.loadMore("albums"));
    await act(() => result.current.loadMore("albums"));

    expect(search.mock.calls.slice(1).map((c) => c[1])).toEqual([
      { types: ["songs"], limit: 25, offset: 25 },
      { types: ["albums"], limit: 25, offset: 25 },
      { types: ["albums"], limit: 25, offset: 50 },
    ]);
    expect(result.current.results).toMatchObject({
      songs: ["s1", "s2"],
      albums: ["a1", "a2", "a2"],
      hasMoreSongs: false,
      hasMoreAlbums: true,
    });
  });

  it("runs one page at a time", async () => {
    const more = deferred<Page>();
    const search = vi.fn().mockResolvedValueOnce(page({ songs: ["s1"], hasMoreSongs: true })).mockReturnValue(more.promise);
    const { result } = renderHook(() => useCatalogSearch(search, "q"));
    await waitFor(() => expect(result.current.results.songs).toEqual(["s1"]));
    let firstLoad!: Promise<void>;
    act(() => {
      firstLoad = result.current.loadMore("songs");
    });
    await act(() => result.current.loadMore("songs"));
    expect(search).toHaveBeenCalledTimes(2);
    await act(async () => {
      more.resolve(page({ songs: [], hasMoreSongs: false }));
      await firstLoad;
    });
    expect(result.current.loadingMore).toBe(false);
    expect(result.current.results.hasMoreSongs).toBe(false);
  });
});
