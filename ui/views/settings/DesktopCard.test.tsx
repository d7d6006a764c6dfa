import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { installLanguageSync, installWindowFocusSync } from "../../foundation/desktopSettings";
import { installFakeHost, type FakeHost } from "../../test/fakes/fakeHost";
import { useLanguage } from "../../test/fakes/language";
import { DesktopCard } from "./DesktopCard";

let host: FakeHost;
let stored: { notifications: boolean; chatPresence: boolean; chatClientId: string; closeToTray: boolean };
let trayAvailable: boolean;
beforeEach(async () => {
  host = installFakeHost();
  await useLanguage("en");
  stored = { notifications: true, chatPresence: false, chatClientId: "", closeToTray: false };
  trayAvailable = true;
  host.handle("desktop_settings_get", () => ({ ...stored, trayAvailable }));
  host.handle("desktop_settings_set", (args) => {
    stored = { ...stored, ...(args.settings as object) };
    return { ...stored, trayAvailable };
  });
});

describe("DesktopCard", () => {
  it("turns song notifications off and on at the host", async () => {
    render(<DesktopCard />);
    const toggle = await screen.findByRole("switch", { name: "Song Notifications" });
    expect(toggle).toHaveAttribute("aria-checked", "true");
    fireEvent.click(toggle);
    await waitFor(() => expect(toggle).toHaveAttribute("aria-checked", "false"));
    expect(host.callsTo("desktop_settings_set")).toEqual([{ settings: { notifications: false } }]);
  });

  it("turns chat presence on and keeps the digits of the application id", async () => {
    render(<DesktopCard />);
    fireEvent.click(await screen.findByRole("switch", { name: "Show What Plays in Discord" }));
    const field = screen.getByLabelText("Discord application ID");
    fireEvent.change(field, { target: { value: " 12a34 " } });
    expect(field).toHaveValue("1234");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(stored).toEqual({ notifications: true, chatPresence: true, chatClientId: "1234", closeToTray: false }),
    );
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
  });

  it("turns close to tray on while a tray answers, and disables it with the reason while none does", async () => {
    render(<DesktopCard />);
    const toggle = await screen.findByRole("switch", { name: "Close to Tray" });
    expect(toggle).toBeEnabled();
    fireEvent.click(toggle);
    await waitFor(() => expect(toggle).toHaveAttribute("aria-checked", "true"));
    expect(host.callsTo("desktop_settings_set")).toEqual([{ settings: { closeToTray: true } }]);

    act(() => host.emit("tray-available", false));
    expect(toggle).toBeDisabled();
    expect(toggle).toHaveAttribute("aria-checked", "false");
    expect(screen.getByText(/No system tray answers on this desktop/)).toBeInTheDocument();
    act(() => host.emit("tray-available", true));
    expect(toggle).toBeEnabled();
    expect(toggle).toHaveAttribute("aria-checked", "true");
  });

  it("starts with close to tray disabled where no tray answers", async () => {
    trayAvailable = false;
    stored.closeToTray = true;
    render(<DesktopCard />);
    const toggle = await screen.findByRole("switch", { name: "Close to Tray" });
    expect(toggle).toBeDisabled();
    expect(toggle).toHaveAttribute("aria-checked", "false");
  });

  it.each([
    { platform: "linux", language: "en", reason: /No system tray answers on this desktop.*AppIndicator/ },
    { platform: "linux", language: "zh-Hans", reason: /此桌面没有系统托盘响应.*AppIndicator/ },
    { platform: "windows", language: "en", reason: /^The taskbar's notification area does not answer/ },
    { platform: "windows", language: "zh-Hans", reason: /^任务栏的通知区域没有响应/ },
  ] as const)("says why there is no tray in the words of the $platform desktop ($language)", async ({ platform, language, reason }) => {
    host = installFakeHost({ platform });
    host.handle("desktop_settings_get", () => ({ ...stored, trayAvailable: false }));
    await useLanguage(language);
    render(<DesktopCard />);
    expect(await screen.findByText(reason)).toBeInTheDocument();
    expect(screen.queryByText(platform === "windows" ? /AppIndicator/ : /taskbar|任务栏/)).toBeNull();
  });

  it("says so when the host cannot keep the settings", async () => {
    host.handle("desktop_settings_set", () => {
      throw "the settings could not be saved: No space left on device";
    });
    render(<DesktopCard />);
    fireEvent.click(await screen.findByRole("switch", { name: "Song Notifications" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("could not be read or saved");
  });
});

describe("installWindowFocusSync", () => {
  it("reports the focus at once and at every change", async () => {
    const remove = installWindowFocusSync();
    window.dispatchEvent(new Event("blur"));
    window.dispatchEvent(new Event("focus"));
    remove();
    window.dispatchEvent(new Event("blur"));
    await waitFor(() => expect(host.callsTo("update_window_focus")).toHaveLength(3));
    expect(host.callsTo("update_window_focus")[0]).toEqual({ focused: document.hasFocus() });
  });
});

describe("installLanguageSync", () => {
  it("tells the host the language at once and again only when it changes", async () => {
    const remove = installLanguageSync();
    window.dispatchEvent(new Event("languagechange"));
    await useLanguage("zh-Hans");
    window.dispatchEvent(new Event("languagechange"));
    remove();
    await useLanguage("en");
    window.dispatchEvent(new Event("languagechange"));
    await waitFor(() => expect(host.callsTo("update_ui_language")).toHaveLength(2));
    expect(host.callsTo("update_ui_language")).toEqual([{ language: "en" }, { language: "zh-Hans" }]);
  });
});
