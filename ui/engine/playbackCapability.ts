// What this web view can play: full-length songs need a key system (a CDM the
// web engine loads); without one only previews play, and the next step
// depends on why (no CDM found, a web engine without encrypted media, a CDM
// that did not load).

import type { HostWidevineCdm } from "../foundation/bridge";
import { hostFoundWidevine, hostWebEngine, hostWidevineCdm } from "../foundation/config";

export type PlaybackNextStep = "none" | "installCdm" | "useChromium" | "cdmDidNotLoad";

export interface PlaybackCapability {
  /** null outside the shell. */
  webEngine: "chromium" | "webkitgtk" | null;
  /** The key system in use (granted to the SDK, else the one the pre-warm found); null: none. */
  keySystem: string | null;
  cdm: HostWidevineCdm | null;
  fullLength: boolean;
  nextStep: PlaybackNextStep;
}

export function describePlayback(keySystem: string | null): PlaybackCapability {
  const webEngine = hostWebEngine();
  const cdm = hostWidevineCdm();
  const fullLength = keySystem !== null;
  let nextStep: PlaybackNextStep = "none";
  if (!fullLength) {
    if (webEngine === "webkitgtk") nextStep = "useChromium";
    else if (cdm && hostFoundWidevine()) nextStep = "cdmDidNotLoad";
    else nextStep = "installCdm";
  }
  return { webEngine, keySystem, cdm, fullLength, nextStep };
}

const KEY_SYSTEM_NAMES: Record<string, string> = {
  "com.widevine.alpha": "Widevine",
  "com.microsoft.playready": "PlayReady",
  "com.apple.fps": "FairPlay",
  "org.w3.clearkey": "ClearKey",
};

/** "Widevine (com.widevine.alpha)"; an unknown key system by its id alone. */
export function keySystemLabel(keySystem: string): string {
  const name = KEY_SYSTEM_NAMES[keySystem];
  return name ? `${name} (${keySystem})` : keySystem;
}
