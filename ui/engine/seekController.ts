// Keeps the progress display steady while a seek is under way: time reports
// from the old position are held back until the engine reaches the target,
// and a safety timer ends the seek if no such report comes.

export const SEEK_SAFETY_MS = 800;

export class SeekController {
  isSeeking = false;
  targetSeekTime = 0;
  seekEpoch = 0;
  seekSafetyTimer: ReturnType<typeof setTimeout> | null = null;

  private cancelSafetyTimer(): void {
    if (this.seekSafetyTimer !== null) clearTimeout(this.seekSafetyTimer);
    this.seekSafetyTimer = null;
  }

  async seekTo(
    target: number,
    limit: number,
    seek: (seconds: number) => Promise<unknown>,
    refresh: () => void,
    setTime: (seconds: number) => void,
    readTime: () => number | undefined,
  ): Promise<number> {
    const clamped = Math.max(0, limit > 0 ? Math.min(target, limit) : target);
    const epoch = ++this.seekEpoch;
    this.cancelSafetyTimer();
    this.isSeeking = true;
    this.targetSeekTime = clamped;
    refresh();
    this.seekSafetyTimer = setTimeout(() => {
      this.seekSafetyTimer = null;
      if (!this.isSeeking || this.seekEpoch !== epoch) return;
      this.isSeeking = false;
      const engineTime = readTime();
      const near = typeof engineTime === "number" && Number.isFinite(engineTime) && Math.abs(engineTime - clamped) <= 1;
      setTime(near ? engineTime : clamped);
      refresh();
    }, SEEK_SAFETY_MS);
    try {
      await seek(clamped);
    } catch (error) {
      console.warn("[SeekController seekTo error]", error);
      if (this.seekEpoch === epoch) {
        this.isSeeking = false;
        this.cancelSafetyTimer();
        refresh();
      }
    }
    return clamped;
  }

  /** Whether a time report should be shown; a report at the target ends the seek. */
  processTimeUpdate(time: number): boolean {
    if (!this.isSeeking) return true;
    if (time >= this.targetSeekTime && time < this.targetSeekTime + 0.5) {
      this.isSeeking = false;
      this.cancelSafetyTimer();
      return true;
    }
    return false;
  }
}
