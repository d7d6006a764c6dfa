import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { PreferenceKeys } from "../foundation/preferenceKeys";
import { preferenceStore } from "../foundation/preferenceStore";
import { installFakeHost, type FakeHost } from "../test/fakes/fakeHost";
import { OwnKeyPanel } from "./OwnKeyPanel";
import { SignInScreen } from "./SignInScreen";

let host: FakeHost;

beforeEach(async () => {
  host = installFakeHost();
  await preferenceStore.load();
  await preferenceStore.set(PreferenceKeys.language, "en");
});

/** Types by pasting: one change per field, as quick as a test on a busy machine needs. */
async function fill(label: string, text: string) {
  await userEvent.click(await screen.findByLabelText(label));
  await userEvent.paste(text);
}

function renderOnSignInScreen(onChanged: () => Promise<void>) {
  render(
    <SignInScreen
      onSignIn={vi.fn()}
      onSubmitToken={vi.fn(async () => {})}
      statusText=""
      ownKey={<OwnKeyPanel onChanged={onChanged} />}
    />,
  );
}

describe("OwnKeyPanel", () => {
  it("hands the key file and ids to the host, shows the key in use, and stops using it", async () => {
    const onChanged = vi.fn(async () => {});
    renderOnSignInScreen(onChanged);
    await userEvent.click(screen.getByRole("button", { name: "Use my own MusicKit key" }));
    await fill("Key file path (.p8)", "/keys/AuthKey_ABC123DEFG.p8");
    expect(screen.getByLabelText("Key ID")).toHaveValue("ABC123DEFG"); // from Apple's file name
    await fill("Team ID", "TEAM000001");
    await userEvent.click(screen.getByRole("button", { name: "Use This Key" }));

    expect(await screen.findByText("Using your own key")).toBeInTheDocument();
    expect(screen.getByText("ABC123DEFG · TEAM000001")).toBeInTheDocument();
    expect(host.callsTo("musickit_key_set")).toEqual([{ keyFile: "/keys/AuthKey_ABC123DEFG.p8", keyId: "ABC123DEFG", teamId: "TEAM000001" }]);
    expect(onChanged).toHaveBeenCalledTimes(1);

    await userEvent.click(screen.getByRole("button", { name: "Stop Using This Key" }));
    expect(await screen.findByRole("button", { name: "Use This Key" })).toBeInTheDocument();
    expect(host.ownKey).toBeNull();
    expect(onChanged).toHaveBeenCalledTimes(2);
  }, 20_000); // many steps; a busy machine needs more than the default

  it.each([
    { name: "the host refuses the key", teamId: "team", changed: async () => {}, text: /the key id must be/ },
    {
      name: "the engine cannot use the new token",
      teamId: "TEAM000001",
      changed: async () => Promise.reject(new Error("获取 Developer Token 失败: HTTP 403")),
      text: "获取 Developer Token 失败: HTTP 403",
    },
  ])("shows why when $name", async ({ teamId, changed, text }) => {
    render(<OwnKeyPanel onChanged={changed} />);
    await fill("Key file path (.p8)", "/keys/key.p8");
    await fill("Key ID", "ABC123DEFG");
    await fill("Team ID", teamId);
    await userEvent.click(screen.getByRole("button", { name: "Use This Key" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(text);
  });
});
