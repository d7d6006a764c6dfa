import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { preferenceStore } from "../preferenceStore";
import { ArtistNavigationProvider } from "./ArtistLink";
import { TrackRow, type TrackRowProps } from "./TrackRow";

function renderRow(props: Partial<TrackRowProps> = {}) {
  const handlers = {
    onClick: vi.fn(),
    onDoubleClick: vi.fn(),
    onToggleLike: vi.fn(),
    onToggleBlock: vi.fn(),
  };
  render(<TrackRow title="Song" artist="Artist" artworkUrl="https://a/{w}x{h}.jpg" isLiked={false} {...handlers} {...props} />);
  return handlers;
}

describe("TrackRow", () => {
  beforeEach(() => preferenceStore.set("app_language", "zh-Hans"));

  it("ignores clicks and double-clicks when blocked, while its buttons still work", async () => {
    const handlers = renderRow({ isBlocked: true });
    const row = screen.getByTestId("track-row");
    await userEvent.click(row);
    await userEvent.dblClick(row);
    await userEvent.click(screen.getByRole("button", { name: "喜爱" }));
    await userEvent.click(screen.getByRole("button", { name: "解除屏蔽" }));
    expect(handlers.onClick).not.toHaveBeenCalled();
    expect(handlers.onDoubleClick).not.toHaveBeenCalled();
    expect(handlers.onToggleLike).toHaveBeenCalledTimes(1);
    expect(handlers.onToggleBlock).toHaveBeenCalledTimes(1);
    expect(screen.getByText("Song")).toHaveClass("line-through");
  });

  it("calls click and double-click, but not for presses on its buttons", async () => {
    const handlers = renderRow();
    await userEvent.dblClick(screen.getByText("Song"));
    expect(handlers.onDoubleClick).toHaveBeenCalledTimes(1);
    await userEvent.dblClick(screen.getByRole("button", { name: "屏蔽此歌曲" }));
    expect(handlers.onClick).toHaveBeenCalledTimes(2);
    expect(handlers.onDoubleClick).toHaveBeenCalledTimes(1);
    expect(handlers.onToggleBlock).toHaveBeenCalledTimes(2);
  });

  it("shows no block button without a block toggle, and the liked title when liked", () => {
    renderRow({ onToggleBlock: undefined, isLiked: true });
    expect(screen.queryByRole("button", { name: "屏蔽此歌曲" })).toBeNull();
    expect(screen.getByRole("button", { name: "取消喜爱" })).toHaveAttribute("aria-pressed", "true");
  });

  it.each([
    [{ index: 4 }, "5", false],
    [{ index: 4, isCurrent: true, isPlaying: true }, null, true],
    [{ index: 4, isCurrent: true, isPlaying: false }, "5", false],
  ])("numbers the row %j", (props, number, equalizer) => {
    renderRow(props);
    if (number) expect(screen.getByText(number)).toBeInTheDocument();
    expect(screen.queryByTestId("equalizer") !== null).toBe(equalizer);
  });

  it("marks the current row with the brand title and dot unless blocked", () => {
    renderRow({ isCurrent: true });
    expect(screen.getByText("Song")).toHaveClass("text-brand");
    expect(screen.getByTestId("current-dot")).toBeInTheDocument();
  });

  it("requests artwork at 40 CSS px", () => {
    vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(2);
    const { container } = render(
      <TrackRow title="S" artist="A" artworkUrl="https://a/{w}x{h}.jpg" isLiked={false} onToggleLike={vi.fn()} onClick={vi.fn()} />,
    );
    expect(container.querySelector("img")).toHaveAttribute("src", "https://a/80x80.jpg");
  });

  it("names the artist as a link to the artist page where the layout offers one, without playing the row", async () => {
    const openArtist = vi.fn();
    const onClick = vi.fn();
    const row = <TrackRow title="Song" artist="Mira Solen" isLiked={false} onToggleLike={vi.fn()} onClick={onClick} />;
    const view = render(row);
    expect(screen.queryByTestId("artist-link")).toBeNull();
    view.rerender(<ArtistNavigationProvider value={openArtist}>{row}</ArtistNavigationProvider>);
    await userEvent.click(screen.getByRole("button", { name: "Mira Solen" }));
    expect(openArtist).toHaveBeenCalledExactlyOnceWith("Mira Solen");
    expect(onClick).not.toHaveBeenCalled();
  });
});
