import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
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
  ({ rerender } = render(<QueuePanel {...props} />));
  return props;
}

let rerender: (ui: React.ReactElement) => void;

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

  it("Alt+Up and Alt+Down move the focused row, which keeps the focus; the first row goes no higher", async () => {
    const onMoveItem = vi.fn();
    const props = renderPanel({ onMoveItem });
    const row = (position: number) => screen.getByTestId("queue-upcoming").querySelector<HTMLElement>(`[data-queue-position="${position}"]`)!;
    row(4).focus();
    fireEvent.keyDown(row(4), { key: "ArrowDown", altKey: true });
    expect(onMoveItem).toHaveBeenLastCalledWith(4, 5);
    // The session answers with the new order.
    const moved = [...songs];
    [moved[4], moved[5]] = [moved[5], moved[4]];
    cleanup();
    render(<QueuePanel {...props} slices={{ ...slices(2), upcoming: moved.slice(3) }} />);
    fireEvent.keyDown(row(3), { key: "ArrowUp", altKey: true });
    fireEvent.keyDown(row(3), { key: "ArrowDown" });
    expect(onMoveItem).toHaveBeenCalledTimes(1);
  });

  it("keeps the focus on a row moved with the keyboard", () => {
    const onMoveItem = vi.fn();
    const props = renderPanel({ onMoveItem });
    const list = screen.getByTestId("queue-upcoming");
    const row = (position: number) => list.querySelector<HTMLElement>(`[data-queue-position="${position}"]`)!;
    row(4).focus();
    fireEvent.keyDown(row(4), { key: "ArrowDown", altKey: true });
    const moved = [...songs];
    [moved[4], moved[5]] = [moved[5], moved[4]];
    rerender(<QueuePanel {...props} slices={{ ...slices(2), upcoming: moved.slice(3) }} />);
    expect(row(5)).toHaveFocus();
    expect(row(5)).toHaveTextContent("Song 4");
  });

  describe("dragging a row", () => {
    const ROW_PX = 50;
    // Rows of 50 px from the top of the window.
    function layOut() {
      within(screen.getByTestId("queue-upcoming"))
        .getAllByRole("listitem")
        .forEach((item, i) => {
          item.getBoundingClientRect = () => ({ top: i * ROW_PX, height: ROW_PX, bottom: (i + 1) * ROW_PX }) as DOMRect;
        });
    }
    const item = (i: number) => within(screen.getByTestId("queue-upcoming")).getAllByRole("listitem")[i];

    it.each([
      { name: "down between the third and fourth rows", row: 0, toY: 130, moved: [3, 5] },
      { name: "up to the top", row: 4, toY: 5, moved: [7, 3] },
      { name: "past the last row", row: 1, toY: 2000, moved: [4, 11] },
      { name: "back onto its own place", row: 2, toY: 2 * ROW_PX + 5, moved: null },
    ])("$name", ({ row, toY, moved }) => {
      const props = renderPanel({ onMoveItem: vi.fn() });
      layOut();
      const startY = row * ROW_PX + 10;
      fireEvent.pointerDown(item(row), { button: 0, clientY: startY, pointerId: 1 });
      fireEvent.pointerMove(item(row), { clientY: startY + 20, pointerId: 1 });
      fireEvent.pointerMove(item(row), { clientY: toY, pointerId: 1 });
      expect(screen.queryAllByTestId("queue-drop-line")).toHaveLength(moved ? 1 : 0);
      fireEvent.pointerUp(item(row), { clientY: toY, pointerId: 1 });
      fireEvent.click(within(item(row)).getByRole("button", { name: /Song/ }));
      if (moved) expect(props.onMoveItem).toHaveBeenCalledWith(...moved);
      else expect(props.onMoveItem).not.toHaveBeenCalled();
      // The click that ends a drag plays nothing; the next one does.
      expect(props.onChangeToIndex).not.toHaveBeenCalled();
      expect(screen.queryAllByTestId("queue-drop-line")).toHaveLength(0);
    });

    it("a press that hardly moves is a click, and station rows do not move", () => {
      const props = renderPanel({ onMoveItem: vi.fn() });
      layOut();
      fireEvent.pointerDown(item(0), { button: 0, clientY: 10, pointerId: 1 });
      fireEvent.pointerMove(item(0), { clientY: 12, pointerId: 1 });
      fireEvent.pointerUp(item(0), { clientY: 12, pointerId: 1 });
      fireEvent.click(within(item(0)).getByRole("button", { name: /Song/ }));
      expect(props.onChangeToIndex).toHaveBeenCalledWith(3);
      cleanup();
      const station = renderPanel({ isStation: true, onMoveItem: vi.fn() });
      layOut();
      fireEvent.pointerDown(item(0), { button: 0, clientY: 10, pointerId: 1 });
      fireEvent.pointerMove(item(0), { clientY: 300, pointerId: 1 });
      fireEvent.pointerUp(item(0), { clientY: 300, pointerId: 1 });
      fireEvent.keyDown(within(item(0)).getByRole("button", { name: /Song/ }), { key: "ArrowDown", altKey: true });
      expect(station.onMoveItem).not.toHaveBeenCalled();
    });
  });

  it("renders nothing while closed", () => {
    const { container } = render(
      <QueuePanel isOpen={false} onClose={vi.fn()} currentTrack={null} isPlaying={false} slices={slices(0)} onChangeToIndex={vi.fn()} />,
    );
    expect(container).toBeEmptyDOMElement();
  });
});
