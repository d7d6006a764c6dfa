// CSS timing curves as functions, for motion the page steps itself.

/**
 * The CSS easing cubic-bezier(x1, y1, x2, y2) as a function of progress (0..1),
 * solved for x by bisection.
 */
export function cubicBezier(x1: number, y1: number, x2: number, y2: number): (progress: number) => number {
  const bezier = (t: number, p1: number, p2: number) => 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;
  return (progress) => {
    let low = 0;
    let high = 1;
    for (let i = 0; i < 24; i += 1) {
      const mid = (low + high) / 2;
      if (bezier(mid, x1, x2) < progress) low = mid;
      else high = mid;
    }
    return bezier((low + high) / 2, y1, y2);
  };
}
