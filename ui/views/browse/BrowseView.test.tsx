import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, expect, it, vi } from "vitest";
import type { PlaylistDetails } from "../../data/catalogTypes";
import { useLanguage } from "../../test/fakes/language";
import { BrowseView } from "./BrowseView";

const playlist = (id: string, name: string): PlaylistDetails => ({ id, name, description: "", totalTrackCount: 0, tracks: [] });

beforeEach(() => useLanguage("en"));

it("shows a failed load with its reason and loads again on retry", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  const fetchDualFlagships = vi
    .fn()
    .mockRejectedValueOnce(new Error("HTTP 503"))
    .mockResolvedValue({ todayHits: playlist("pl.1", "Today's Hits"), todayBest: playlist("pl.2", "Best of Today") });
  render(
    <BrowseView
      storefrontId="us"
      fetchDualFlagships={fetchDualFlagships}
      onPlayStation={vi.fn()}
      onPlayPlaylist={vi.fn()}
      onSelectPlaylist={vi.fn()}
    />,
  );

  expect(await screen.findByText(/HTTP 503/)).toBeTruthy();
  fireEvent.click(screen.getByRole("button", { name: "Retry" }));
  expect(await screen.findByText("Today's Hits")).toBeTruthy();
  expect(screen.queryByText(/HTTP 503/)).toBeNull();
  expect(fetchDualFlagships).toHaveBeenCalledTimes(2);
});
