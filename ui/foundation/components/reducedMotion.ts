// Whether the user asks the system for less motion. Motion that only adorns
// (the backdrop's drift, the equaliser, the current row's dot, the queue's
// playing sign, the move to the next lyric line) then holds still; spinners,
// which show that something is under way, still turn.

const REDUCED_MOTION = "(prefers-reduced-motion: reduce)";

/** The system's reduced-motion query, or null where the page cannot ask. */
export function reducedMotionQuery(): MediaQueryList | null {
  return typeof window.matchMedia === "function" ? window.matchMedia(REDUCED_MOTION) : null;
}

export function prefersReducedMotion(): boolean {
  return reducedMotionQuery()?.matches ?? false;
}
