// The bitrate the engine streams at, from the audio quality setting. The SDK
// starts at its standard bitrate; Fenwa asks for the high one unless the user
// chose standard.

import { AppPreferences, type AudioQuality } from "../foundation/appPreferences";
import type { MusicKitInstance } from "./musicKitTypes";

/** Kbps, as the SDK numbers them where it offers no `PlaybackBitrate`. */
const BITRATE: Record<AudioQuality, number> = { high: 256, standard: 64 };

export function bitrateOf(quality: AudioQuality): number {
  const offered = window.MusicKit?.PlaybackBitrate;
  return (quality === "high" ? offered?.HIGH : offered?.STANDARD) ?? BITRATE[quality];
}

/** Gives the engine the stored quality's bitrate, when it has another. */
export function applyAudioQuality(instance: MusicKitInstance | null): void {
  if (!instance) return;
  const bitrate = bitrateOf(AppPreferences.getAudioQuality());
  if (instance.bitrate !== bitrate) instance.bitrate = bitrate;
}
