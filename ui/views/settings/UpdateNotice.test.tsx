import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakes/fakeHost";
import { useLanguage } from "../../test/fakes/language";
import { UpdateNotice } from "./UpdateNotice";

let host: FakeHost;
beforeEach(async () => {
  host = installFakeHost();
  await useLanguage("zh-Hans");
});

describe("UpdateNotice", () => {
  it.each([
    { copy: "a copy that updates itself", releasePage: null, button: "立即更新", applies: true },
    { copy: "a package install", releasePage: "https://download.example/fenwa/linux/", button: "打开发布页面", applies: false },
  ])("offers what $copy can do", async ({ releasePage, button, applies }) => {
    host.releasePage = releasePage;
    const onUpdate = vi.fn();
    render(<UpdateNotice version="0.0.62" onClose={vi.fn()} onUpdate={onUpdate} isUpdating={false} />);
    // The host's answer arrives after the first render.
    await waitFor(() => expect(host.calls.some((c) => c.name === "update_release_page")).toBe(true));
    fireEvent.click(await screen.findByRole("button", { name: button }));
    expect(onUpdate).toHaveBeenCalledTimes(applies ? 1 : 0);
    await waitFor(() => expect(host.openedUrls).toEqual(releasePage ? [releasePage] : []));
  });

  it.each([
    ["zh-Hans", "开发调试模式下不支持自动安装升级包，请使用正式安装版本运行升级。", "此 Fenwa 副本无法自行安装更新"],
    ["en", "开发调试模式下不支持自动安装升级包，请使用正式安装版本运行升级。", "cannot install updates itself"],
    ["en", "download failed: HTTP 503", "The update could not be installed: download failed: HTTP 503"],
  ] as const)("in %s shows why Update Now failed (%s)", async (language, error, shown) => {
    await useLanguage(language);
    const { rerender } = render(<UpdateNotice version="0.0.62" onClose={vi.fn()} onUpdate={vi.fn()} isUpdating error={error} />);
    expect(screen.queryByTestId("update-error")).toBeNull();
    rerender(<UpdateNotice version="0.0.62" onClose={vi.fn()} onUpdate={vi.fn()} isUpdating={false} error={error} />);
    expect(screen.getByTestId("update-error")).toHaveTextContent(shown);
  });
});
