// The page's stepped motion (the equaliser, the current row's dot, the queue's
// spinner, the backdrop's drift) moves on one shared beat of a fifth of a
// second. Where the web view draws in software, every change is a redraw of
// what lies beneath it and a frame handed to the window, whatever its size:
// changes that fall on the same beat are drawn in one frame, so the page draws
// at most five frames a second while music plays. CSS animations would keep
// the web view's frame clock running at the display's rate, steps or not.
// Changes far apart are better left to frames of their own: such a frame
// redraws the box around all its changes, so holding the player bar's time for
// the list's equaliser beat cost more than the time's own small frame.

import { reducedMotionQuery } from "./reducedMotion";

export const BEAT_MS = 200;

type Listener = (beatMs: number) => void;

const listeners = new Set<Listener>();
let timer: ReturnType<typeof setTimeout> | null = null;
let watchingVisibility = false;

const hidden = () => document.visibilityState === "hidden";

/** The beat `nowMs` falls on (the nearest; timers fire a little late). */
export function beatOf(nowMs: number): number {
  return Math.round(nowMs / BEAT_MS) * BEAT_MS;
}

function schedule(): void {
  if (timer !== null || listeners.size === 0 || hidden()) return;
  // The next beat at least a millisecond away: a timer may fire a hair early.
  const now = performance.now();
  timer = setTimeout(fire, Math.ceil((now + 1) / BEAT_MS) * BEAT_MS - now);
}

function fire(): void {
  timer = null;
  if (hidden()) return;
  const beat = beatOf(performance.now());
  listeners.forEach((listener) => listener(beat));
  schedule();
}

/**
 * Calls `listener` with the beat's time (performance.now() milliseconds, a
 * multiple of BEAT_MS) on every beat until the returned stop is called. The
 * beat rests while the document is hidden.
 */
export function onBeat(listener: Listener): () => void {
  if (!watchingVisibility) {
    watchingVisibility = true;
    document.addEventListener("visibilitychange", schedule);
  }
  listeners.add(listener);
  schedule();
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
  };
}

/** 0 at the start of a cycle of `periodMs`, 1 half way through, 0 again at its end. */
export function triangle(periodMs: number, atMs: number): number {
  const phase = (((atMs % periodMs) + periodMs) % periodMs) / periodMs;
  return phase < 0.5 ? phase * 2 : (1 - phase) * 2;
}

/** Whether the element is laid out and not hidden (a view out of sight is `visibility: hidden`). */
function inSight(element: HTMLElement | SVGElement): boolean {
  return element.getClientRects().length > 0 && getComputedStyle(element).visibility === "visible";
}

/**
 * A ref callback that keeps the element's `property` at `value(beat)`, set at
 * once and again on every beat while the element is mounted. A beat that
 * leaves the value as it was, or finds the element out of sight, writes
 * nothing, so nothing is drawn: a change to a hidden element still costs the
 * web view a frame. Decorative motion names the moment it holds at
 * (`stillAtMs`) while the user asks for reduced motion.
 */
export function steppedStyle(property: "transform" | "opacity", value: (beatMs: number) => string, stillAtMs?: number) {
  return (element: HTMLElement | SVGElement | null) => {
    if (!element) return;
    let shown = "";
    // Asked once per element; the answer follows the system's setting.
    const reduced = stillAtMs === undefined ? null : reducedMotionQuery();
    const apply = (beat: number) => {
      const next = value(stillAtMs !== undefined && reduced?.matches ? stillAtMs : beat);
      if (next === shown || (shown !== "" && !inSight(element))) return;
      shown = next;
      element.style[property] = next;
    };
    apply(beatOf(performance.now()));
    return onBeat(apply);
  };
}

const turn = (beat: number) => `rotate(${((beat % 1000) * 0.36).toFixed(0)}deg)`;
/** A spinner that turns once a second, a fifth of a turn per beat, for spinners shown while music plays. */
export const steppedTurn = steppedStyle("transform", turn);
