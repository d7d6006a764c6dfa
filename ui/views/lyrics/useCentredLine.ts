import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { prefersReducedMotion } from "../../foundation/components/reducedMotion";
import { emphasisBetween, emphasisOf, FARTHEST, setEmphasis } from "./lineEmphasis";
import type { LyricLine } from "./lrc";
import { inSteps } from "./steppedEase";

/**
 * Keeps the current line centred in `box` by scrolling that box alone
 * (scrollIntoView would also scroll the layout's clipped containers and shift
 * the whole window's content). New lines are placed at once, in the frame that
 * shows them. A move to the next line steps the scroll and the emphasis of the
 * lines about it together (see steppedEase.ts), or, for reduced motion, is
 * made at once; the page renders each line at its final emphasis. While
 * `held` (the user is browsing the lines) the box is not scrolled; once it is
 * let go, it steps back to the current line.
 */
export function useCentredLine(
  boxRef: RefObject<HTMLElement | null>,
  lineRef: RefObject<HTMLElement | null>,
  current: number,
  lines: LyricLine[],
  held: boolean,
): void {
  const placed = useRef<{ lines: LyricLine[]; box: HTMLElement } | null>(null);
  const drawnCurrent = useRef(-1);
  const stepping = useRef<(() => boolean) | null>(null);
  useLayoutEffect(() => {
    const cutShort = stepping.current?.() ?? false;
    stepping.current = null;
    const line = lineRef.current;
    const box = boxRef.current;
    if (current < 0 || !line || !box) return;
    const rows = box.querySelectorAll<HTMLElement>("button[data-line]");
    // A change cut short left lines part of the way: they take the emphasis rendered.
    if (cutShort || held) rows.forEach((row, index) => setEmphasis(row, emphasisOf(index, current)));
    const top = line.offsetTop - (box.clientHeight - line.offsetHeight) / 2;
    const from = drawnCurrent.current;
    drawnCurrent.current = current;
    if (held) return;
    if (placed.current?.lines !== lines || placed.current.box !== box || prefersReducedMotion()) {
      placed.current = { lines, box };
      box.scrollTop = top;
      return;
    }
    const fromTop = box.scrollTop;
    const first = Math.max(0, Math.min(from, current) - FARTHEST);
    const last = Math.min(rows.length - 1, Math.max(from, current) + FARTHEST);
    stepping.current = inSteps((progress) => {
      box.scrollTop = fromTop + (top - fromTop) * progress;
      for (let index = first; index <= last; index += 1) {
        setEmphasis(rows[index], emphasisBetween(emphasisOf(index, from), emphasisOf(index, current), progress));
      }
    });
  }, [boxRef, lineRef, current, lines, held]);
  useEffect(() => () => void stepping.current?.(), []);
}
