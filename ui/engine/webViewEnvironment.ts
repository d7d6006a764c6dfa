// Prepares the web view once, when the UI script loads: no modal alerts, no
// dialogs of the SDK's own, and the DRM router and session hook.

import { installDrmSessionHook, installKeySystemRouter } from "./drm";

const DIALOG_IDS = ["musickit-dialog-scrim", "musickit-dialog", "musickit-dialog-style"];
const DIALOG_CLASS = "mk-dialog";

function isSdkDialog(element: Element): boolean {
  return DIALOG_IDS.includes(element.id) || element.classList.contains(DIALOG_CLASS);
}

function removeDialog(element: Element): void {
  console.warn("[MusicKit Dialog Suppressed]:", element.id || element.className);
  element.remove();
}

function removeExistingDialogs(doc: Document): void {
  for (const id of DIALOG_IDS) doc.getElementById(id)?.remove();
  doc.querySelectorAll(`.${DIALOG_CLASS}`).forEach((element) => element.remove());
}

function watchForDialogs(doc: Document): void {
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      record.addedNodes.forEach((node) => {
        if (!(node instanceof Element)) return;
        if (isSdkDialog(node)) removeDialog(node);
        else node.querySelectorAll(DIALOG_IDS.map((id) => `#${id}`).concat(`.${DIALOG_CLASS}`).join(",")).forEach(removeDialog);
      });
    }
  });
  observer.observe(doc.body, { childList: true, subtree: true });
}

let prepared = false;

export function prepareWebViewEnvironment(win: Window = window): void {
  if (prepared) return;
  prepared = true;
  win.alert = (message?: unknown) => {
    console.warn("[Desktop Window.Alert Suppressed]:", message);
  };
  const doc = win.document;
  const suppressDialogs = () => {
    removeExistingDialogs(doc);
    watchForDialogs(doc);
  };
  if (doc.body) suppressDialogs();
  else doc.addEventListener("DOMContentLoaded", suppressDialogs, { once: true });
  installKeySystemRouter(win.navigator);
  installDrmSessionHook((win as Window & { MediaKeySession?: { prototype: MediaKeySession } }).MediaKeySession);
}
