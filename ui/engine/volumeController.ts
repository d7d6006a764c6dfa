// The user's volume and the headroom protection, applied to the engine as one
// gain: the engine's volume is always the user's volume times the factor.

import { AppPreferences } from "../foundation/appPreferences";
import type { MusicKitInstance } from "./musicKitTypes";

/** -1.0 dB (10 to the power of -1/20). */
export const HEADROOM_FACTOR = 0.89125;

function clampUnit(value: number): number {
  return Math.min(1, Math.max(0, value));
}

function logSaveFailure(error: unknown): void {
  console.warn("[VolumeController save error]", error);
}

export class VolumeController {
  volume = AppPreferences.getVolume();
  isHeadroomProtected = AppPreferences.isHeadroomEnabled();

  applyToInstance(instance: MusicKitInstance | null): void {
    if (!instance) return;
    instance.volume = this.volume * (this.isHeadroomProtected ? HEADROOM_FACTOR : 1);
  }

  setVolume(value: number, instance: MusicKitInstance | null): void {
    if (!Number.isFinite(value)) return;
    this.volume = clampUnit(value);
    this.applyToInstance(instance);
  }

  /** Stores the value (or the current volume); a volume of 0 is not stored. */
  saveVolume(value?: number): void {
    const volume = typeof value === "number" && Number.isFinite(value) ? clampUnit(value) : this.volume;
    AppPreferences.setVolume(volume).catch(logSaveFailure);
  }

  setHeadroomProtection(enabled: boolean, instance: MusicKitInstance | null): void {
    this.isHeadroomProtected = enabled;
    AppPreferences.setHeadroomEnabled(enabled).catch(logSaveFailure);
    this.applyToInstance(instance);
  }
}
