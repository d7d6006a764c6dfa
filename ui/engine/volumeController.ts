// The user's volume and the headroom protection, applied to the engine as one
// gain: the engine's volume is always the user's volume times the factor. The
// volume set last is the one stored, whoever set it: the slider stores it on
// release, any other change (media controls, keys) 500 ms after it.

import { AppPreferences } from "../foundation/appPreferences";
import type { MusicKitInstance } from "./musicKitTypes";

/** -1.0 dB (10 to the power of -1/20). */
export const HEADROOM_FACTOR = 0.89125;
export const VOLUME_SAVE_DEBOUNCE_MS = 500;

function clampUnit(value: number): number {
  return Math.min(1, Math.max(0, value));
}

function logSaveFailure(error: unknown): void {
  console.warn("[VolumeController save error]", error);
}

export class VolumeController {
  volume = AppPreferences.getVolume();
  isHeadroomProtected = AppPreferences.isHeadroomEnabled();
  private changed = false;
  private saveTimer: ReturnType<typeof setTimeout> | null = null;

  /**
   * Takes the stored values again once the store file has loaded (the
   * constructor may have read an older copy); a volume the user set
   * meanwhile stays.
   */
  loadStored(instance: MusicKitInstance | null): void {
    if (!this.changed) this.volume = AppPreferences.getVolume();
    this.isHeadroomProtected = AppPreferences.isHeadroomEnabled();
    this.applyToInstance(instance);
  }

  applyToInstance(instance: MusicKitInstance | null): void {
    if (!instance) return;
    instance.volume = this.volume * (this.isHeadroomProtected ? HEADROOM_FACTOR : 1);
  }

  setVolume(value: number, instance: MusicKitInstance | null): void {
    if (!Number.isFinite(value)) return;
    this.volume = clampUnit(value);
    this.changed = true;
    this.applyToInstance(instance);
    this.cancelSave();
    this.saveTimer = setTimeout(() => {
      this.saveTimer = null;
      this.saveVolume();
    }, VOLUME_SAVE_DEBOUNCE_MS);
  }

  private cancelSave(): void {
    if (this.saveTimer !== null) clearTimeout(this.saveTimer);
    this.saveTimer = null;
  }

  /** Stores the value (or the current volume) at once; a volume of 0 is not stored. */
  saveVolume(value?: number): void {
    this.cancelSave();
    const volume = typeof value === "number" && Number.isFinite(value) ? clampUnit(value) : this.volume;
    AppPreferences.setVolume(volume).catch(logSaveFailure);
  }

  setHeadroomProtection(enabled: boolean, instance: MusicKitInstance | null): void {
    this.isHeadroomProtected = enabled;
    AppPreferences.setHeadroomEnabled(enabled).catch(logSaveFailure);
    this.applyToInstance(instance);
  }
}
