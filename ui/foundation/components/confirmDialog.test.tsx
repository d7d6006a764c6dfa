import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { confirmDialog, type ConfirmOptions } from "./confirmDialog";

/** Opens the dialog; the answer comes wrapped, since awaiting `open` must not wait for it. */
async function open(options?: ConfirmOptions): Promise<{ answer: Promise<boolean> }> {
  let answer!: Promise<boolean>;
  await act(async () => {
    answer = confirmDialog(options);
  });
  return { answer };
}

const wait = (ms: number) => act(() => new Promise((resolve) => setTimeout(resolve, ms)));

describe("confirmDialog", () => {
  it("shows its defaults and resolves true on confirm, then removes itself", async () => {
    const { answer } = await open({ description: "确定吗？" });
    expect(screen.getByRole("dialog", { name: "提示" })).toHaveTextContent("确定吗？");
    await userEvent.click(screen.getByRole("button", { name: "确认" }));
    await expect(answer).resolves.toBe(true);
    await wait(250);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["a click outside it", () => userEvent.click(screen.getByTestId("confirm-overlay"))],
    ["the close icon", () => userEvent.click(screen.getByRole("button", { name: "Close" }))],
    ["the cancel button", () => userEvent.click(screen.getByRole("button", { name: "算了" }))],
    ["Escape", () => userEvent.keyboard("{Escape}")],
  ])("resolves false on %s", async (_, dismiss) => {
    const { answer } = await open({ title: "屏蔽歌曲", cancelText: "算了", variant: "danger" });
    await dismiss();
    await expect(answer).resolves.toBe(false);
    await wait(250);
  });

  it("ignores clicks inside the dialog body and answers only once", async () => {
    const { answer } = await open({ title: "T" });
    await userEvent.click(screen.getByRole("dialog"));
    await userEvent.click(screen.getByRole("button", { name: "确认" }));
    await userEvent.click(screen.getByRole("button", { name: "取消" }));
    await expect(answer).resolves.toBe(true);
    await wait(250);
  });
});
