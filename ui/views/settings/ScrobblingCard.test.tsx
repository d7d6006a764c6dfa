import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakes/fakeHost";
import type { ScrobbleServiceStatus, ScrobbleStatus } from "../../foundation/scrobbleCommands";
import { useLanguage } from "../../test/fakes/language";
import { LASTFM_POLL_MS, ScrobblingCard } from "./ScrobblingCard";

let host: FakeHost;
let status: ScrobbleStatus;

const service = (over: Partial<ScrobbleServiceStatus> = {}): ScrobbleServiceStatus => ({
  connected: false,
  user: null,
  refused: false,
  unreadable: false,
  pending: 0,
  rejected: [],
  ...over,
});

beforeEach(async () => {
  host = installFakeHost();
  await useLanguage("en");
  status = { listenbrainz: service(), lastfm: service({ authorising: false }), storeProblem: null };
  host.handle("scrobble_status", () => status);
});
afterEach(() => vi.useRealTimers());

describe("ScrobblingCard", () => {
  it("connects ListenBrainz with the token and says why a token was refused", async () => {
    host.handle("scrobble_connect_listenbrainz", (args) => {
      if (args.token !== "good") throw "ListenBrainz does not accept this token";
      status.listenbrainz = service({ connected: true, user: "ana" });
      return { user: "ana" };
    });
    render(<ScrobblingCard />);
    const box = within(await screen.findByTestId("scrobble-listenbrainz"));
    fireEvent.change(box.getByLabelText("ListenBrainz user token"), { target: { value: " bad " } });
    fireEvent.click(box.getByRole("button", { name: "Connect" }));
    expect(await box.findByRole("alert")).toHaveTextContent("Could not connect: ListenBrainz does not accept this token");
    expect(host.callsTo("scrobble_connect_listenbrainz")).toEqual([{ token: "bad" }]);

    fireEvent.change(box.getByLabelText("ListenBrainz user token"), { target: { value: "good" } });
    fireEvent.click(box.getByRole("button", { name: "Connect" }));
    expect(await box.findByText("Connected as ana")).toBeInTheDocument();
    expect(box.queryByLabelText("ListenBrainz user token")).not.toBeInTheDocument();

    host.handle("scrobble_disconnect", () => {
      status.listenbrainz = service();
      return null;
    });
    fireEvent.click(box.getByRole("button", { name: "Disconnect" }));
    expect(await box.findByText("Not connected")).toBeInTheDocument();
    expect(host.callsTo("scrobble_disconnect")).toEqual([{ service: "listenbrainz" }]);
  });

  it("opens Last.fm's page in the browser and connects once access is allowed there", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let allowed = false;
    host.handle("scrobble_lastfm_authorise", () => {
      status.lastfm = service({ authorising: true });
      return { url: "https://last.example/api/auth/?api_key=K&token=T" };
    });
    host.handle("scrobble_lastfm_complete", () => {
      if (!allowed) throw "not authorised yet";
      status.lastfm = service({ connected: true, user: "ana", authorising: false });
      return { user: "ana" };
    });
    render(<ScrobblingCard />);
    const box = within(await screen.findByTestId("scrobble-lastfm"));
    fireEvent.change(box.getByLabelText("Last.fm API key"), { target: { value: "K" } });
    fireEvent.change(box.getByLabelText("Last.fm shared secret"), { target: { value: "S" } });
    fireEvent.click(box.getByRole("button", { name: "Allow Access in Browser" }));
    expect(await box.findByText("Waiting for you to allow access on Last.fm...")).toBeInTheDocument();
    expect(host.callsTo("scrobble_lastfm_authorise")).toEqual([{ apiKey: "K", secret: "S" }]);
    expect(host.callsTo("shell_open_url")).toEqual([{ url: "https://last.example/api/auth/?api_key=K&token=T" }]);

    fireEvent.click(box.getByRole("button", { name: "I Have Allowed Access" }));
    expect(await box.findByRole("alert")).toHaveTextContent("Last.fm has not been allowed yet");
    allowed = true;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(LASTFM_POLL_MS);
    });
    await waitFor(() => expect(box.getByText("Connected as ana")).toBeInTheDocument());
  });

  it("shows what waits, what the service refused and a disk that is full, and clears the refused", async () => {
    status = {
      listenbrainz: service({
        connected: true,
        user: "ana",
        refused: true,
        pending: 3,
        rejected: [{ title: "Old Song", artist: "Someone", listenedAt: 1, reason: "Timestamp too old" }],
      }),
      lastfm: service({ unreadable: true }),
      storeProblem: "database or disk is full",
    };
    host.handle("scrobble_clear_rejected", () => {
      status.listenbrainz.rejected = [];
      return null;
    });
    render(<ScrobblingCard />);
    expect(await screen.findByText(/Plays cannot be saved on this computer \(database or disk is full\)/)).toBeInTheDocument();
    const box = within(screen.getByTestId("scrobble-listenbrainz"));
    expect(box.getByText("3 plays waiting to be sent")).toBeInTheDocument();
    expect(box.getByText(/no longer accepts the stored credentials/)).toBeInTheDocument();
    expect(box.getByLabelText("ListenBrainz user token")).toBeInTheDocument();
    expect(box.getByText(/Timestamp too old/)).toBeInTheDocument();
    expect(within(screen.getByTestId("scrobble-lastfm")).getByText(/can no longer be read/)).toBeInTheDocument();
    fireEvent.click(box.getByRole("button", { name: "Clear" }));
    await waitFor(() => expect(box.queryByText(/Timestamp too old/)).not.toBeInTheDocument());
    expect(host.callsTo("scrobble_clear_rejected")).toEqual([{ service: "listenbrainz" }]);
  });

  it("speaks Chinese too", async () => {
    await useLanguage("zh-Hans");
    render(<ScrobblingCard />);
    expect(await screen.findByRole("heading", { name: "收听记录同步" })).toBeInTheDocument();
    expect(screen.getAllByText("未连接")).toHaveLength(2);
  });
});
