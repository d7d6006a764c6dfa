import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakes/fakeHost";
import { useLanguage } from "../../test/fakes/language";
import { SettingsModal, type SettingsModalProps } from "./SettingsModal";

let host: FakeHost;
beforeEach(async () => {
  host = installFakeHost();
  await useLanguage("zh-Hans");
});

function renderModal(overrides: Partial<SettingsModalProps> = {}) {
  const props: SettingsModalProps = {
    isOpen: true,
    onClose: vi.fn(),
    headroomEnabled: true,
    onToggleHeadroom: vi.fn(),
    isAuthorized: true,
    storefrontId: "us",
    userToken: "abcdefghij-middle-part-0123456789",
    onApplyToken: vi.fn(async () => {}),
    onClearAuth: vi.fn(),
    onOpenAuthWeb: vi.fn(),
    ...overrides,
  };
  const view = render(<SettingsModal {...props} />);
  return { ...view, props };
}

describe("SettingsModal", () => {
  it("switches the whole dialog's language at once", () => {
    renderModal();
    expect(screen.getByRole("heading", { name: "关于 Fenwa" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "English" }));
    expect(screen.getByRole("heading", { name: "About Fenwa" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Sign Out" })).toBeInTheDocument();
    expect(screen.getByText("Signed In [US]")).toBeInTheDocument();
  });

  it.each([
    ["linux", "zh-Hans", "打开系统声音设置", /PipeWire 或 PulseAudio/],
    ["linux", "en", "Open Sound Settings", /1\.0 dB quieter.*PipeWire or PulseAudio/],
    ["windows", "zh-Hans", "打开 Windows 经典声音面板", /Windows 混音器（CAudioLimiter）/],
    ["windows", "en", "Open Windows Sound Settings", /Windows audio engine limiter \(CAudioLimiter\)/],
  ] as const)("on %s in %s the sound button reads %s", async (platform, language, button, headroom) => {
    host = installFakeHost({ platform });
    await useLanguage(language);
    renderModal();
    expect(screen.getByRole("button", { name: button })).toBeInTheDocument();
    expect(screen.getByText(headroom)).toBeInTheDocument();
  });

  it("shows the masked token and applies a trimmed one, keeping the text on failure", async () => {
    const onApplyToken = vi.fn().mockRejectedValueOnce(new Error("bad")).mockResolvedValueOnce(undefined);
    vi.spyOn(console, "error").mockImplementation(() => {});
    renderModal({ onApplyToken });
    expect(screen.getByText("abcdefghij...0123456789")).toBeInTheDocument();
    const field = screen.getByRole("textbox", { name: "粘贴授权站复制的 User Token..." });
    const apply = screen.getByRole("button", { name: "应用凭据" });
    expect(apply).toBeDisabled();
    fireEvent.change(field, { target: { value: "  new-token  " } });
    fireEvent.click(apply);
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("[SettingsModal] 应用 Token 失败:", expect.any(Error)));
    expect(field).toHaveValue("  new-token  ");
    fireEvent.click(apply);
    await waitFor(() => expect(field).toHaveValue(""));
    expect(onApplyToken).toHaveBeenLastCalledWith("new-token");
  });

  it("finds an update, keeps updating across a close and reopen", async () => {
    host.availableUpdate = "0.0.62";
    const release = host.hold("apply_update");
    const { rerender, props } = renderModal();
    fireEvent.click(screen.getByRole("button", { name: "检查更新" }));
    await screen.findByText("发现新版本 v0.0.62");
    fireEvent.click(screen.getByRole("button", { name: "立即升级" }));
    expect(screen.getByText("正在下载增量包并准备重启...")).toBeInTheDocument();
    rerender(<SettingsModal {...props} isOpen={false} />);
    rerender(<SettingsModal {...props} isOpen />);
    expect(screen.getByText("正在下载增量包并准备重启...")).toBeInTheDocument();
    await act(async () => release());
    expect(host.updateApplied).toBe(true);
  });

  it("says why a development build cannot install the update it found", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    host.availableUpdate = "0.0.62";
    host.handle("apply_update", () => {
      throw new Error("开发调试模式下不支持自动安装升级包，请使用正式安装版本运行升级。");
    });
    renderModal();
    fireEvent.click(screen.getByRole("button", { name: "检查更新" }));
    await screen.findByText("发现新版本 v0.0.62");
    fireEvent.click(screen.getByRole("button", { name: "立即升级" }));
    expect(await screen.findByTestId("update-error")).toHaveTextContent("此 Fenwa 副本无法自行安装更新");
    expect(screen.getByRole("button", { name: "立即升级" })).toBeInTheDocument();
  });

  it("offers the release page instead of an update the package manager installs", async () => {
    host.availableUpdate = "0.0.62";
    host.releasePage = "https://download.example/fenwa/linux/";
    renderModal();
    fireEvent.click(screen.getByRole("button", { name: "检查更新" }));
    await screen.findByText("发现新版本 v0.0.62");
    fireEvent.click(await screen.findByRole("button", { name: "打开发布页面" }));
    expect(screen.queryByRole("button", { name: "立即升级" })).not.toBeInTheDocument();
    await waitFor(() => expect(host.openedUrls).toEqual(["https://download.example/fenwa/linux/"]));
    expect(host.updateApplied).toBe(false);
  });

  it("stores the theme and debug mode as they change", () => {
    renderModal();
    fireEvent.click(screen.getByRole("button", { name: /浅色珠光/ }));
    expect(document.documentElement).not.toHaveClass("dark");
    fireEvent.click(screen.getByRole("button", { name: /黑曜琉璃/ }));
    expect(document.documentElement).toHaveClass("dark");
    fireEvent.click(screen.getByRole("switch", { name: "调试模式" }));
    expect(screen.getByRole("switch", { name: "调试模式" })).toHaveAttribute("aria-checked", "true");
    expect(window.localStorage.getItem("app_debug_mode_enabled")).toBe("true");
  });

  it("opens one audio context per opening, update state or language, none per re-render", async () => {
    let opened = 0;
    vi.stubGlobal("AudioContext", function CountingContext() {
      opened += 1;
      return { sampleRate: 48000, close: async () => {} };
    });
    const { rerender, props } = renderModal();
    expect(screen.getByText("48.0 kHz (存在重采样)")).toBeInTheDocument();
    for (let tick = 0; tick < 5; tick += 1) rerender(<SettingsModal {...props} headroomEnabled={tick % 2 === 0} />);
    expect(opened).toBe(1);
    fireEvent.click(screen.getByRole("button", { name: "English" }));
    expect(screen.getByText("48.0 kHz (Resampling Active)")).toBeInTheDocument();
    expect(opened).toBe(2);
    rerender(<SettingsModal {...props} isOpen={false} />);
    rerender(<SettingsModal {...props} />);
    expect(opened).toBe(3);
    vi.unstubAllGlobals();
  });
  it.each([
    {
      name: "a Firefox profile's module the engine plays with",
      playback: {
        webEngine: "chromium" as const,
        keySystem: "com.widevine.alpha",
        cdm: { version: "4.10.2830.0", library: "/home/u/.mozilla/firefox/p/gmp-widevinecdm/4.10.2830.0/libwidevinecdm.so", source: "firefox" },
        fullLength: true,
        nextStep: "none" as const,
      },
      shown: ["Chromium (Qt WebEngine)", "Widevine (com.widevine.alpha)", "4.10.2830.0, from a Firefox profile", "Full-length playback"],
    },
    {
      name: "WebKitGTK without a CDM",
      playback: { webEngine: "webkitgtk" as const, keySystem: null, cdm: null, fullLength: false, nextStep: "useChromium" as const },
      shown: ["WebKitGTK", "None", "None found", "Previews only", "Start Fenwa with the Chromium engine (the fenwa program)"],
    },
  ])("says in the sound card what plays: $name", async ({ playback, shown }) => {
    await useLanguage("en");
    renderModal({ playback });
    const block = screen.getByTestId("playback-capability");
    for (const text of shown) expect(block.textContent).toContain(text);
  });
});
