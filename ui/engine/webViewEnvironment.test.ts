import { expect, it, vi } from "vitest";
import { prepareWebViewEnvironment } from "./webViewEnvironment";

it("suppresses alerts and removes the SDK's dialogs, present and added later", async () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  const scrim = Object.assign(document.createElement("div"), { id: "musickit-dialog-scrim" });
  document.body.append(scrim);
  const originalAlert = window.alert;

  prepareWebViewEnvironment(window);
  window.alert("blocked?");
  expect(warn).toHaveBeenCalledWith("[Desktop Window.Alert Suppressed]:", "blocked?");
  expect(document.getElementById("musickit-dialog-scrim")).toBeNull();

  const wrapper = document.createElement("section");
  wrapper.innerHTML = '<div class="mk-dialog">x</div>';
  const dialog = Object.assign(document.createElement("div"), { id: "musickit-dialog" });
  const keep = Object.assign(document.createElement("div"), { id: "player-bar" });
  document.body.append(wrapper, dialog, keep);
  await new Promise((resolve) => setTimeout(resolve, 0));

  expect(document.querySelector(".mk-dialog")).toBeNull();
  expect(document.getElementById("musickit-dialog")).toBeNull();
  expect(document.getElementById("player-bar")).not.toBeNull();
  expect(warn).toHaveBeenCalledWith("[MusicKit Dialog Suppressed]:", "musickit-dialog");
  expect(warn).toHaveBeenCalledWith("[MusicKit Dialog Suppressed]:", "mk-dialog");
  window.alert = originalAlert;
});
