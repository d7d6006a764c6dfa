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
});
