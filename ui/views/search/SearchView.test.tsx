import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { apiSearchCatalog, emptySearchResults } from "../../data/search";
import { SongListsProvider } from "../../data/songLists";
import { fakeSongLists } from "../../test/fakes/fakeAccount";
import { en } from "../../foundation/i18n/en";
import type { Language } from "../../foundation/i18n/language";
import { zhHans } from "../../foundation/i18n/zhHans";
import { preferenceStore } from "../../foundation/preferenceStore";
import { installFakeHost, uninstallFakeHost } from "../../test/fakes/fakeHost";
import { useLanguage } from "../../test/fakes/language";
import { SearchView, type SearchViewProps } from "./SearchView";

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  // Nothing answers on port 9: a request gets no answer, as with the network lost.
  installFakeHost({ settings: { apiBase: "http://127.0.0.1:9/v1" } });
  await preferenceStore.load();
});

afterEach(() => {
  uninstallFakeHost();
});

function showSearch(search: SearchViewProps["search"]) {
  const noop = () => {};
  render(
    <SongListsProvider value={fakeSongLists(async () => false)}>
      <SearchView
        search={search}
        initialQuery="Morning Tide"
        currentTrackId={null}
        onPlaySong={noop}
        onPlayAlbum={noop}
        onSelectAlbum={noop}
        onSelectArtist={noop}
      />
    </SongListsProvider>,
  );
}

const offline: SearchViewProps["search"] = (query, options) => apiSearchCatalog("developer-token", "us", query, options);
const broken: SearchViewProps["search"] = () => Promise.reject(new Error("unexpected answer"));

it.each([
  ["zh-Hans", "without an answer", offline, "网络连接失败，请检查网络连接"],
  ["en", "without an answer", offline, "Network connection failed. Check your connection"],
  ["zh-Hans", "that failed otherwise", broken, "搜索失败，请稍后重试"],
  ["en", "that failed otherwise", broken, "Search failed. Try again later"],
])("in %s a search %s says so, never that nothing was found", async (language, _how, search, shown) => {
  await useLanguage(language as Language);
  showSearch(search);
  expect(await screen.findByText(shown as string)).toBeInTheDocument();
  const noResults = language === "en" ? en.search.noResultsPrefix : zhHans.search.noResultsPrefix;
  expect(screen.queryByText(new RegExp(noResults))).toBeNull();
});

it("searches again on Retry, and the failure goes with an answer", async () => {
  await useLanguage("en");
  const search = vi.fn(offline).mockImplementationOnce(offline).mockResolvedValueOnce(emptySearchResults());
  showSearch(search);
  fireEvent.click(await screen.findByRole("button", { name: en.common.retry }));
  expect(await screen.findByText(/No results found for/)).toBeInTheDocument();
  expect(screen.queryByText("Network connection failed. Check your connection")).toBeNull();
  expect(search).toHaveBeenCalledTimes(2);
});
