import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { manualClock } from "../../test/fakes/manualClock";
import type { Track } from "../../shared/trackTypes";
import { useLanguage } from "../../test/fakes/language";
import { formatTime } from "../common/formatTime";
import { PlayerBar, type PlayerBarProps } from "./PlayerBar";

const track: Track = { id: "1000000001", title: "Morning Tide", artist: "Mira Solen", duration: 180 };

function renderBar(overrides: Partial<PlayerBarProps> = {}) {
  const props: PlayerBarProps = {
    currentTrack: track,
    isPlaying: false,
    clock: manualClock(0),
    playbackDuration: 180,
    volume: 0.7,
    playbackMode: "order",
    queueLength: 5,
    onToggleLike: vi.fn(),
    onToggleBlacklist: vi.fn(),
    onToggleQueue: vi.fn(),
    onTogglePlay: vi.fn(),
    onSkipNext: vi.fn(),
    onSkipPrevious: vi.fn(),
    onSeek: vi.fn(),
    onVolumeChange: vi.fn(),
    onVolumeCommit: vi.fn(),
    onCyclePlaybackMode: vi.fn(),
    onToggleLyrics: vi.fn(),
    ...overrides,
  };
  const view = render(<PlayerBar {...props} />);
  return { ...view, props };
}

beforeEach(() => useLanguage("zh-Hans"));

describe("PlayerBar", () => {
  it("without a track disables the transport, like and block but not lyrics, queue and volume", () => {
    renderBar({ currentTrack: null, playbackDuration: 0, clock: manualClock(12) });
    expect(screen.getByTestId("player-title")).toHaveTextContent("未在播放");
    for (const name of ["列表循环", "上一曲", "播放", "下一曲", "喜爱", "屏蔽此歌曲"]) {
      expect(screen.getByRole("button", { name })).toBeDisabled();
    }
    for (const name of ["沉浸式歌词", "播放队列", "静音"]) {
      for (const button of screen.getAllByRole("button", { name })) expect(button).toBeEnabled();
    }
    expect(screen.getByTestId("time-total")).toHaveTextContent("0:00");
    expect(screen.getByRole("button", { name: "播放" })).toHaveAttribute("title", "暂无播放曲目");
  });

  it("disables next for a queue of one outside station mode only", () => {
    const { rerender, props } = renderBar({ queueLength: 1 });
    const next = screen.getByRole("button", { name: "下一曲" });
    expect(next).toBeDisabled();
    expect(next).toHaveAttribute("title", "无下一曲");
    rerender(<PlayerBar {...props} isStation />);
    expect(screen.getByRole("button", { name: "下一曲" })).toBeEnabled();
    expect(screen.getByRole("button", { name: "上一曲" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "电台推荐流中（不可更改模式）" })).toBeDisabled();
  });

  it("follows a progress drag and seeks once, on release", () => {
    const { props } = renderBar({ clock: manualClock(10) });
    const range = screen.getByRole("slider", { name: "progress" });
    // Releasing a capture that is already gone must not stop the seek.
    vi.spyOn(range, "releasePointerCapture").mockImplementation(() => {
      throw new Error("no capture");
    });
    fireEvent.pointerDown(range, { pointerId: 1 });
    fireEvent.change(range, { target: { value: "60" } });
    fireEvent.change(range, { target: { value: "90" } });
    expect(screen.getByTestId("time-elapsed")).toHaveTextContent("1:30");
    expect(screen.getByTestId("progress-fill").dataset.percent).toBe("50");
    expect(props.onSeek).not.toHaveBeenCalled();
    fireEvent.pointerUp(range, { pointerId: 1 });
    expect(props.onSeek).toHaveBeenCalledExactlyOnceWith(90);
    expect(screen.getByTestId("time-elapsed")).toHaveTextContent("0:10");
  });

  it("mutes to 0 and restores the last volume", () => {
    const { props, rerender } = renderBar({ volume: 0.7 });
    fireEvent.click(screen.getByRole("button", { name: "静音" }));
    expect(props.onVolumeChange).toHaveBeenLastCalledWith(0);
    expect(props.onVolumeCommit).toHaveBeenLastCalledWith(0);
    rerender(<PlayerBar {...props} volume={0} />);
    fireEvent.click(screen.getByRole("button", { name: "恢复音量" }));
    expect(props.onVolumeChange).toHaveBeenLastCalledWith(0.7);
    expect(props.onVolumeCommit).toHaveBeenLastCalledWith(0.7);
  });

  it("the wheel over the volume turns it up and down in twentieths, within 0 and 1", () => {
    const { props } = renderBar({ volume: 0.98 });
    const slider = screen.getByRole("slider", { name: "volume" });
    fireEvent.wheel(slider, { deltaY: -100 });
    expect(props.onVolumeCommit).toHaveBeenLastCalledWith(1);
    fireEvent.wheel(slider, { deltaY: 100 });
    expect(props.onVolumeChange).toHaveBeenLastCalledWith(0.93);
    expect(props.onVolumeCommit).toHaveBeenLastCalledWith(0.93);
  });

  it("shows the mode and falls back to the track's duration", () => {
    renderBar({ playbackMode: "shuffle", playbackDuration: 0 });
    expect(screen.getByRole("button", { name: "随机播放" })).toBeEnabled();
    expect(screen.getByTestId("time-total")).toHaveTextContent("3:00");
  });

  it.each([
    { key: "ArrowRight", seek: 65 },
    { key: "ArrowLeft", seek: 55 },
    { key: "PageUp", seek: 90 },
    { key: "PageDown", seek: 30 },
    { key: "End", seek: 180 },
  ])("$key on the progress bar seeks to $seek s and the time keeps running", ({ key, seek }) => {
    const clock = manualClock(60);
    const { props } = renderBar({ clock });
    fireEvent.keyDown(screen.getByLabelText("progress"), { key });
    expect(props.onSeek).toHaveBeenCalledExactlyOnceWith(seek);
    act(() => clock.set(seek + 1));
    expect(screen.getByTestId("time-elapsed")).toHaveTextContent(formatTime(seek + 1));
  });

  it.each([
    { key: "ArrowUp", volume: 0.75 },
    { key: "ArrowLeft", volume: 0.65 },
    { key: "PageDown", volume: 0.6 },
    { key: "Home", volume: 0 },
  ])("$key on the volume slider sets and stores $volume", ({ key, volume }) => {
    const { props } = renderBar();
    fireEvent.keyDown(screen.getByLabelText("volume"), { key });
    expect(props.onVolumeChange).toHaveBeenCalledExactlyOnceWith(volume);
    expect(props.onVolumeCommit).toHaveBeenCalledExactlyOnceWith(volume);
  });
});
