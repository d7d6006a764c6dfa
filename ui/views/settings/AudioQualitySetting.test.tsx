import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { PreferenceKeys } from "../../foundation/preferenceKeys";
import { preferenceStore } from "../../foundation/preferenceStore";
import { installFakeHost, type FakeHost } from "../../test/fakes/fakeHost";
import { useLanguage } from "../../test/fakes/language";
import { AudioQualitySetting } from "./AudioQualitySetting";

let host: FakeHost;
beforeEach(async () => {
  host = installFakeHost();
  await preferenceStore.load();
});

describe("AudioQualitySetting", () => {
  it("starts at High and stores the choice in the store file", async () => {
    await useLanguage("zh-Hans");
    render(<AudioQualitySetting />);
    expect(screen.getByRole("group", { name: "音质" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "高 (256 kbps)" })).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(screen.getByRole("button", { name: "标准 (64 kbps)" }));
    expect(await screen.findByRole("button", { name: "标准 (64 kbps)", pressed: true })).toBeInTheDocument();
    expect(preferenceStore.get(PreferenceKeys.audioQuality)).toBe("standard");
    await vi.waitFor(() => expect(host.shellStore.fileContent("app_store.json")[PreferenceKeys.audioQuality]).toBe("standard"));
  });

  it("names the choices in English", async () => {
    await useLanguage("en");
    render(<AudioQualitySetting />);
    expect(screen.getByRole("group", { name: "Audio Quality" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Standard (64 kbps)" })).toHaveAttribute("aria-pressed", "false");
  });
});
