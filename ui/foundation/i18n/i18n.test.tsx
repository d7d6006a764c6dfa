import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { preferenceStore } from "../preferenceStore";
import { en } from "./en";
import { formatStatus } from "./formatStatus";
import { resolveLanguage } from "./language";
import { useLocale } from "./useLocale";
import { zhHans } from "./zhHans";

function setSystemLanguage(language: string) {
  vi.spyOn(navigator, "language", "get").mockReturnValue(language);
}

describe("translation tables", () => {
  it("have the same sections and keys in both languages, with no blank text where one is expected", () => {
    const shape = (table: Record<string, Record<string, string>>) =>
      Object.fromEntries(Object.entries(table).map(([section, texts]) => [section, Object.keys(texts).sort()]));
    expect(shape(en)).toEqual(shape(zhHans));
    expect(Object.keys(zhHans)).toHaveLength(20);
    const blankEnglish = Object.entries(en).flatMap(([section, texts]) =>
      Object.entries(texts)
        .filter(([, text]) => text === "")
        .map(([key]) => `${section}.${key}`),
    );
    expect(blankEnglish.sort()).toEqual(["detail.songsCountPrefix", "playlists.totalCountPrefix", "queue.songsCountPrefix"]);
  });

  it.each([
    { language: "en", table: en },
    { language: "zh-Hans", table: zhHans },
  ])("tell in $language how to get full-length playback when only previews play", ({ table }) => {
    const text = formatStatus({ key: "engineReadyPreviewOnly", params: { storefront: "US" } }, table.status);
    expect(text).toContain("[US]");
    for (const step of ["Google Chrome", "Chromium", "Firefox", "FENWA_WIDEVINE_PATH"]) expect(table.settings.playbackStepInstallCdm).toContain(step);
  });

  it("use straight double quotes in the English search texts", () => {
    expect(en.search.resultsForPrefix + "x" + en.search.resultsForSuffix).toBe('Results for "x"');
    expect(en.search.playAlbumPrefix).toBe('Play "');
    expect(zhHans.search.noResultsPrefix).toBe("未找到与 “");
  });
});

describe("resolveLanguage", () => {
  it.each([
    ["en", "zh-CN", "en"],
    ["zh-Hans", "en-US", "zh-Hans"],
    ["fr", "zh-TW", "zh-Hans"],
    ["fr", "de-DE", "en"],
    [undefined, "ZH-hk", "zh-Hans"],
    [undefined, "", "zh-Hans"],
    ["", "en-GB", "en"],
  ])("stored %s with system language %s gives %s", async (stored, system, expected) => {
    setSystemLanguage(system);
    if (stored !== undefined) await preferenceStore.set("app_language", stored);
    expect(resolveLanguage()).toBe(expected);
  });

  it("does not store a detected language", () => {
    setSystemLanguage("de-DE");
    resolveLanguage();
    expect(preferenceStore.get("app_language")).toBeNull();
  });
});

describe("formatStatus", () => {
  it.each([
    ["plain text", "网络已断开", undefined, "网络已断开"],
    ["params given", { key: "engineReadyAuth", params: { storefront: "US" } }, en.status, "Engine ready [US], Apple account authorized"],
    ["params without the placeholder's name", { key: "engineReadyAuth", params: {} }, zhHans.status, "引擎就绪 []，Apple 账号已授权"],
    ["a null parameter", { key: "loadingQueue", params: { count: null } }, en.status, "Loading queue ( tracks)..."],
    ["no params", { key: "engineReadyAuth" }, en.status, "Engine ready [{storefront}], Apple account authorized"],
    ["a missing key", { key: "noSuchKey", params: { x: 1 } }, en.status, "noSuchKey"],
    ["the default table", { key: "loadingTrack", params: { id: 42 } }, undefined, "正在加载曲目 (42)..."],
  ] as const)("renders %s", (_, descriptor, table, expected) => {
    expect(formatStatus(descriptor, table)).toBe(expected);
  });

  it("does not take keys of the object prototype as texts", () => {
    expect(formatStatus({ key: "toString" }, en.status)).toBe("toString");
  });
});

describe("useLocale", () => {
  function Switcher() {
    const { t, changeLanguage } = useLocale();
    return (
      <button type="button" onClick={() => changeLanguage("en")}>
        {t.settings.language}
      </button>
    );
  }

  function StatusLine() {
    const { language, t } = useLocale();
    return (
      <p data-testid="status" lang={language}>
        {formatStatus({ key: "accountAuthorized", params: { storefront: "jp" } }, t.status)}
      </p>
    );
  }

  it("re-renders every user when one changes the language, and stores it", async () => {
    setSystemLanguage("zh-CN");
    render(
      <>
        <Switcher />
        <StatusLine />
      </>,
    );
    expect(screen.getByTestId("status")).toHaveTextContent("Apple 账号已授权 [jp]");

    await userEvent.click(screen.getByRole("button", { name: "界面语言" }));

    expect(screen.getByRole("button", { name: "Language" })).toBeInTheDocument();
    expect(screen.getByTestId("status")).toHaveTextContent("Apple account authorized [jp]");
    expect(screen.getByTestId("status")).toHaveAttribute("lang", "en");
    expect(preferenceStore.get("app_language")).toBe("en");
  });

  it("follows the system language while none is stored", () => {
    setSystemLanguage("zh-CN");
    render(<StatusLine />);
    setSystemLanguage("en-US");
    act(() => {
      window.dispatchEvent(new Event("languagechange"));
    });
    expect(screen.getByTestId("status")).toHaveAttribute("lang", "en");
  });
});
