// The backdrop's slow drift: small translations, scalings and rotations on
// 16 s and 20 s cycles, played forwards and backwards with ease-in-out between
// poses. The pose is stepped every three seconds, on the page's beat, instead
// of every frame: each step redraws the whole window, which costs some 40 ms
// where the web view draws in software, while the moving picture is blurred
// by ~100 px, so that a step of a few tens of pixels at the window's edges
// reads as a slow drift.

import { BEAT_MS, beatOf, onBeat } from "./beat";
import { reducedMotionQuery } from "./reducedMotion";
import { cubicBezier } from "./cubicBezier";

export interface Pose {
  /** Translation in percent of the box's own width and height. */
  x: number;
  y: number;
  scale: number;
  /** Degrees. */
  rotate: number;
}

export interface DriftPath {
  /** One way through the three poses; the way back takes as long. */
  periodMs: number;
  poses: readonly [Pose, Pose, Pose];
}

export const DRIFT_A: DriftPath = {
  periodMs: 16000,
  poses: [
    { x: 0, y: 0, scale: 1, rotate: 0 },
    { x: 3, y: 2, scale: 1.06, rotate: 3 },
    { x: -2, y: 3, scale: 1.02, rotate: -2 },
  ],
};

export const DRIFT_B: DriftPath = {
  periodMs: 20000,
  poses: [
    { x: 0, y: 0, scale: 1.04, rotate: 0 },
    { x: -3, y: -2, scale: 1, rotate: -3 },
    { x: 2, y: -3, scale: 1.07, rotate: 2 },
  ],
};

/** Time between two poses shown: a whole number of beats. */
export const DRIFT_STEP_MS = 15 * BEAT_MS;

/** CSS ease-in-out. */
export const easeInOut = cubicBezier(0.42, 0, 0.58, 1);

/** The pose `elapsedMs` into the drift (alternating direction, eased between neighbouring poses). */
export function poseAt(path: DriftPath, elapsedMs: number): Pose {
  const cycles = Math.max(0, elapsedMs) / path.periodMs;
  const forward = Math.floor(cycles) % 2 === 0;
  const progress = forward ? cycles % 1 : 1 - (cycles % 1);
  const half = progress < 0.5 ? 0 : 1;
  const eased = easeInOut((progress - half * 0.5) * 2);
  const from = path.poses[half];
  const to = path.poses[half + 1];
  const mix = (a: number, b: number) => a + (b - a) * eased;
  return { x: mix(from.x, to.x), y: mix(from.y, to.y), scale: mix(from.scale, to.scale), rotate: mix(from.rotate, to.rotate) };
}

export function transformOf(pose: Pose): string {
  const r = (value: number) => Number(value.toFixed(3));
  return `translate(${r(pose.x)}%, ${r(pose.y)}%) scale(${r(pose.scale)}) rotate(${r(pose.rotate)}deg)`;
}

/**
 * Calls `step` with the time the drift has run (from `fromMs`, where an
 * earlier drift stopped), now and every DRIFT_STEP_MS, until the returned stop
 * is called. The drift holds still while the document is hidden (it resumes
 * where it stopped) and stays at its start (0) while the user asks for reduced
 * motion.
 */
export function startDrift(step: (elapsedMs: number) => void, fromMs = 0): () => void {
  const motion = reducedMotionQuery();
  let elapsed = fromMs;
  let since = 0;
  let stopBeat: (() => void) | null = null;

  const onStep = (beat: number) => {
    if (beat - since < DRIFT_STEP_MS) return;
    elapsed += beat - since;
    since = beat;
    step(elapsed);
  };
  const update = () => {
    const moving = document.visibilityState !== "hidden" && !motion?.matches;
    if (moving && stopBeat === null) {
      since = beatOf(performance.now());
      step(elapsed);
      stopBeat = onBeat(onStep);
    } else if (!moving && stopBeat !== null) {
      stopBeat();
      stopBeat = null;
      elapsed += Math.max(0, performance.now() - since);
      if (motion?.matches) elapsed = 0;
      step(elapsed);
    }
  };

  step(elapsed);
  update();
  document.addEventListener("visibilitychange", update);
  motion?.addEventListener("change", update);
  return () => {
    stopBeat?.();
    document.removeEventListener("visibilitychange", update);
    motion?.removeEventListener("change", update);
  };
}
