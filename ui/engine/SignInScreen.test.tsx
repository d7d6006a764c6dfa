import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { PreferenceKeys } from "../foundation/preferenceKeys";
import { preferenceStore } from "../foundation/preferenceStore";
import { BrowserOpenError } from "./browserOpenError";
import { SignInScreen } from "./SignInScreen";

beforeEach(async () => {
  await preferenceStore.load();
  await preferenceStore.set(PreferenceKeys.language, "en");
});

const LOGIN = "http://127.0.0.1:47410/login?lang=en";

function renderScreen(
  onSubmitToken: (token: string) => Promise<unknown> = vi.fn(async () => {}),
  statusText = "",
  onSignIn: () => Promise<string> = vi.fn(async () => LOGIN),
) {
  render(<SignInScreen onSignIn={onSignIn} onSubmitToken={onSubmitToken} statusText={statusText} />);
  return { onSignIn, onSubmitToken };
}

describe("SignInScreen", () => {
  it("signs in through the browser and shows the status, or Ready without one", async () => {
    const onSignIn = vi.fn(async () => LOGIN);
    renderScreen(undefined, "", onSignIn);
    await userEvent.click(screen.getByRole("button", { name: "Sign In" }));
    expect(onSignIn).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("status")).toHaveTextContent("Ready");
  });

  it.each<[string, () => Promise<string>, RegExp, string | null]>([
    ["opens", async () => LOGIN, /has opened in your browser/, LOGIN],
    ["cannot start", () => Promise.reject(new BrowserOpenError(LOGIN, "Failed to execute child process")), /could not be opened/, LOGIN],
    ["has no address", () => Promise.reject(new Error("login server: no free port")), /sign-in page could not be opened/, null],
  ])("when the browser %s, the card says so, shows the address and points to the manual token", async (_, onSignIn, text, url) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    renderScreen(undefined, "", onSignIn);
    await userEvent.click(screen.getByRole("button", { name: "Sign In" }));
    const guidance = await screen.findByTestId("sign-in-guidance");
    expect(guidance).toHaveTextContent(text);
    if (url) {
      expect(within(guidance).getByRole("textbox", { name: "Sign-in address" })).toHaveValue(url);
      await userEvent.click(within(guidance).getByRole("button", { name: "enter a token manually" }));
      expect(screen.getByPlaceholderText("Paste Music User Token...")).toHaveFocus();
    } else {
      expect(guidance).toHaveTextContent("no free port");
    }
  });

  it("submits a trimmed token, ignores an empty one, and shows a rejection", async () => {
    const onSubmitToken = vi.fn(async (token: string) => {
      if (token === "bad") throw new Error("探测用户 Storefront 失败: HTTP 403");
    });
    renderScreen(onSubmitToken, "Engine ready [US], sign-in required");
    expect(screen.getByRole("status")).toHaveTextContent("Engine ready [US], sign-in required");
    await userEvent.click(screen.getByRole("button", { name: /Enter Token Manually/ }));
    const field = screen.getByPlaceholderText("Paste Music User Token...");
    expect(field).toHaveFocus();

    await userEvent.type(field, "   ");
    await userEvent.click(screen.getByRole("button", { name: "Apply Token & Sign In" }));
    expect(onSubmitToken).not.toHaveBeenCalled();

    await userEvent.clear(field);
    await userEvent.type(field, "  bad ");
    await userEvent.click(screen.getByRole("button", { name: "Apply Token & Sign In" }));
    expect(onSubmitToken).toHaveBeenCalledWith("bad");
    // In the UI's language, with the engine's own words under it.
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Invalid token. Please check and try again.");
    expect(alert).toHaveTextContent("探测用户 Storefront 失败: HTTP 403");

    await userEvent.click(screen.getByRole("button", { name: /Hide Manual Input/ }));
    await userEvent.click(screen.getByRole("button", { name: /Enter Token Manually/ }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the generic text for a rejection without a message, and disables the button meanwhile", async () => {
    let reject!: (reason: unknown) => void;
    const onSubmitToken = vi.fn(() => new Promise((_, r) => (reject = r)));
    renderScreen(onSubmitToken);
    await userEvent.click(screen.getByRole("button", { name: /Enter Token Manually/ }));
    await userEvent.type(screen.getByPlaceholderText("Paste Music User Token..."), "tok");
    const submit = screen.getByRole("button", { name: "Apply Token & Sign In" });
    await userEvent.click(submit);
    expect(submit).toBeDisabled();
    reject(undefined);
    expect(await screen.findByRole("alert")).toHaveTextContent("Invalid token. Please check and try again.");
    expect(submit).toBeEnabled();
  });
});
