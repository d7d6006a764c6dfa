import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PreferenceKeys } from "../foundation/preferenceKeys";
import { preferenceStore } from "../foundation/preferenceStore";
import { installFakeHost, uninstallFakeHost, type FakeHost } from "../test/fakes/fakeHost";
import { detectSystemSampleRate, getSampleRateInfo } from "./audioService";
import { HEADROOM_FACTOR, VolumeController } from "./volumeController";

let host: FakeHost;

beforeEach(async () => {
  host = installFakeHost();
  await preferenceStore.load();
});
afterEach(() => {
  uninstallFakeHost();
});

describe("VolumeController", () => {
  it.each([
    { stored: 0, volume: 0.5 },
    { stored: -1, volume: 0.5 },
    { stored: "0.7", volume: 0.5 },
    { stored: null, volume: 0.5 },
    { stored: 0.004, volume: 0.01 },
    { stored: 3, volume: 1 },
    { stored: 0.8, volume: 0.8 },
  ])("starts at $volume for a stored $stored", async ({ stored, volume }) => {
    if (stored !== null) await preferenceStore.set(PreferenceKeys.playbackVolume, stored);
    expect(new VolumeController().volume).toBe(volume);
  });

  it("changes the engine volume while dragging and stores once on release", async () => {
    const controller = new VolumeController();
    const engine = { volume: 1 } as { volume: number } & Parameters<VolumeController["applyToInstance"]>[0];
    const writesBefore = host.callsTo("shell_store_set").length;
    for (const v of [0.6, 0.7, 0.8]) controller.setVolume(v, engine);
    expect(engine!.volume).toBeCloseTo(0.8 * HEADROOM_FACTOR);
    expect(host.callsTo("shell_store_set").length).toBe(writesBefore);
    controller.saveVolume(0.8);
    await vi.waitFor(() => expect(preferenceStore.get(PreferenceKeys.playbackVolume)).toBe(0.8));
    expect(host.callsTo("shell_store_set").length).toBe(writesBefore + 1);
  });

  it("stores a volume set without a release (media controls, keys) 500 ms after the last change", async () => {
    vi.useFakeTimers();
    const controller = new VolumeController();
    controller.setVolume(0.3, null);
    controller.setVolume(0.7, null);
    await vi.advanceTimersByTimeAsync(499);
    expect(preferenceStore.get(PreferenceKeys.playbackVolume)).not.toBe(0.7);
    await vi.advanceTimersByTimeAsync(1);
    expect(preferenceStore.get(PreferenceKeys.playbackVolume)).toBe(0.7);
    vi.useRealTimers();
  });

  it("muting stores nothing, so the next start has the last audible volume", async () => {
    await preferenceStore.set(PreferenceKeys.playbackVolume, 0.6);
    const controller = new VolumeController();
    controller.setVolume(0, null);
    controller.saveVolume(0);
    expect(preferenceStore.get(PreferenceKeys.playbackVolume)).toBe(0.6);
  });

  it("applies and stores the headroom switch without moving the user's volume", () => {
    const controller = new VolumeController();
    const engine = { volume: 0 } as { volume: number } & Parameters<VolumeController["applyToInstance"]>[0];
    controller.setVolume(1, engine);
    expect(engine!.volume).toBe(0.89125);
    controller.setHeadroomProtection(false, engine);
    expect(engine!.volume).toBe(1);
    expect(controller.volume).toBe(1);
    expect(preferenceStore.get(PreferenceKeys.headroomEnabled)).toBe(false);
  });
});

describe("sample rate", () => {
  it.each([
    { rate: 48000, language: "zh-Hans", isOptimal: false, label: "48.0 kHz (存在重采样)" },
    { rate: 96000, language: "en", isOptimal: false, label: "96.0 kHz (Resampling Active)" },
    { rate: 44100, language: "zh-Hans", isOptimal: true, label: "44.1 kHz (最佳直通)" },
    { rate: 44100, language: "en", isOptimal: true, label: "44.1 kHz (Bit-perfect Direct)" },
  ] as const)("$rate Hz in $language", ({ rate, language, isOptimal, label }) => {
    expect(getSampleRateInfo(rate, language)).toMatchObject({ rate, isOptimal, label });
  });

  it("reads the audio context's rate, and falls back to 44100 when none can be made", () => {
    const close = vi.fn(async () => {});
    vi.stubGlobal("AudioContext", function FakeContext() {
      return { sampleRate: 48000, close };
    });
    expect(detectSystemSampleRate()).toBe(48000);
    expect(close).toHaveBeenCalled();
    vi.stubGlobal("AudioContext", function Broken() {
      throw new Error("no audio device");
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(detectSystemSampleRate()).toBe(44100);
    vi.unstubAllGlobals();
  });
});
