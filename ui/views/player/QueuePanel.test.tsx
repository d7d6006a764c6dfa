import { fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Track } from "../../shared/trackTypes";
import type { QueueDisplaySlices } from "../../engine/types";
import { useLanguage } from "../../test/fakes/language";
import { QueuePanel, type QueuePanelProps } from "./QueuePanel";

const songs: Track[] = Array.from({ length: 12 }, (_, i) => ({
  id: String(1000 + i),
  title: `Song ${i}`,
  artist: "Artist",
  duration: 120 + i,
}));

function slices(currentIndex: number): QueueDisplaySlices {
  return {
    nowPlaying: songs[currentIndex],
    upcoming: songs.slice(currentIndex + 1),
    played: songs.slice(0, currentIndex),
    totalCount: songs.length,
    currentIndex,
  };
}

function renderPanel(overrides: Partial<QueuePanelProps> = {}) {
  const props: QueuePanelProps = {
    isOpen: true,
    onClose: vi.fn(),
    currentTrack: songs[2],
    isPlaying: true,
    slices: slices(2),
    onChangeToIndex: vi.fn(),
    onRemoveItem: vi.fn(),
    onClearQueue: vi.fn(),
    ...overrides,
  };
  render(<QueuePanel {...props} />);
  return props;
}

beforeEach(() => useLanguage("zh-Hans"));

describe("QueuePanel", () => {
  it("names the count and mode without a leading space in English", async () => {
    await useLanguage("en");
    renderPanel({ slices: slices(0), currentTrack: songs[0] });
    expect(screen.getByTestId("queue-subtitle")).toHaveTextContent(/^12 songs · Repeat$/);
  });

  it("after a removal the row slid under the pointer offers no remove button until the pointer leaves it", () => {
    const props = renderPanel();
    const list = () => screen.getByTestId("queue-upcoming");
    const rowAt = (index: number) => within(list()).getAllByRole("listitem")[index];
    fireEvent.click(within(rowAt(1)).getByRole("button", { name: "从队列移除" }));
    expect(props.onRemoveItem).toHaveBeenCalledWith(4);
    // The engine has not answered yet: the same row (now the next song) holds still.
    expect(within(rowAt(1)).queryByRole("button", { name: "从队列移除" })).toBeNull();
    expect(within(rowAt(2)).getByRole("button", { name: "从队列移除" })).toBeInTheDocument();
    fireEvent.pointerLeave(rowAt(1));
    expect(within(rowAt(1)).getByRole("button", { name: "从队列移除" })).toBeInTheDocument();
  });

  it("shows the playing song with the equaliser, not a loading spinner", () => {
    renderPanel();
    expect(screen.getByTestId("queue-panel").querySelector("[data-testid=equalizer]")).not.toBeNull();
    expect(screen.getByTestId("queue-panel").querySelector(".animate-spin, .lucide-loader-circle")).toBeNull();
  });

  it("maps upcoming rows to queue positions for jumps and removals", () => {
    const props = renderPanel();
    const rows = within(screen.getByTestId("queue-upcoming")).getAllByRole("button", { name: /Song/ });
    fireEvent.click(rows[0]);
    expect(props.onChangeToIndex).toHaveBeenCalledWith(3);
    fireEvent.click(within(rows[2]).getByRole("button", { name: "从队列移除" }));
    expect(props.onRemoveItem).toHaveBeenCalledWith(5);
    expect(props.onChangeToIndex).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "清空" }));
    expect(props.onClearQueue).toHaveBeenCalled();
  });

  it("in repeat-one shows the current song as the only next row and no clear button", () => {
    renderPanel({ playbackMode: "repeat-one" });
    expect(screen.getByTestId("queue-subtitle")).toHaveTextContent("单曲循环");
    expect(screen.queryByTestId("queue-upcoming")).toBeNull();
    expect(screen.getByTitle("单曲循环")).toHaveTextContent("Song 2");
    expect(screen.queryByRole("button", { name: "清空" })).toBeNull();
  });

  it("in station mode offers no removal and says so when nothing follows", () => {
    renderPanel({ isStation: true, slices: { ...slices(11), upcoming: [] }, currentTrack: songs[11] });
    expect(screen.getByTestId("queue-subtitle")).toHaveTextContent("电台模式");
    expect(screen.getByText("正在收听电台")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "从队列移除" })).toBeNull();
  });

  it("renders nothing while closed", () => {
    const { container } = render(
      <QueuePanel isOpen={false} onClose={vi.fn()} currentTrack={null} isPlaying={false} slices={slices(0)} onChangeToIndex={vi.fn()} />,
    );
    expect(container).toBeEmptyDOMElement();
  });
});
