import { useRef, useState, type PointerEvent } from "react";

/** How far the pointer moves before a press on a row becomes a drag. */
const DRAG_THRESHOLD_PX = 4;

export interface RowDrag {
  /** The row being dragged and the gap it would drop into (0: before the first row, n: after the last). */
  dragging: { from: number; gap: number } | null;
  /** Handlers for row `index`; `onClickCapture` swallows the click that ends a drag. */
  rowHandlers: (index: number) => {
    onPointerDown: (event: PointerEvent<HTMLElement>) => void;
    onPointerMove: (event: PointerEvent<HTMLElement>) => void;
    onPointerUp: (event: PointerEvent<HTMLElement>) => void;
    onPointerCancel: () => void;
    onClickCapture: (event: React.MouseEvent) => void;
  };
}

/** Where row `from` lands when dropped into `gap`; null when it stays where it is. */
export function dropTarget(from: number, gap: number): number | null {
  const to = gap > from ? gap - 1 : gap;
  return to === from ? null : to;
}

/**
 * Reordering a list by dragging its rows with the pointer (mouse, pen or
 * touch). The rows are the elements with `data-drag-row` inside the list
 * element of the pressed row; the gap is the one nearest the pointer.
 */
export function useRowDrag(onMove: (from: number, to: number) => void): RowDrag {
  const [dragging, setDragging] = useState<{ from: number; gap: number } | null>(null);
  const press = useRef<{ index: number; y: number; active: boolean } | null>(null);
  const swallowClick = useRef(false);

  const gapAt = (row: HTMLElement, y: number): number => {
    const rows = [...(row.parentElement?.querySelectorAll<HTMLElement>("[data-drag-row]") ?? [])];
    const gap = rows.findIndex((element) => {
      const box = element.getBoundingClientRect();
      return y < box.top + box.height / 2;
    });
    return gap < 0 ? rows.length : gap;
  };

  const end = () => {
    press.current = null;
    setDragging(null);
  };

  return {
    dragging,
    rowHandlers: (index) => ({
      onPointerDown: (event) => {
        if (event.button !== 0 || (event.target as Element).closest("button")) return;
        press.current = { index, y: event.clientY, active: false };
      },
      onPointerMove: (event) => {
        const current = press.current;
        if (!current) return;
        if (!current.active) {
          if (Math.abs(event.clientY - current.y) < DRAG_THRESHOLD_PX) return;
          current.active = true;
          event.currentTarget.setPointerCapture?.(event.pointerId);
        }
        event.preventDefault();
        const gap = gapAt(event.currentTarget, event.clientY);
        setDragging((was) => (was?.gap === gap && was.from === current.index ? was : { from: current.index, gap }));
      },
      onPointerUp: (event) => {
        const current = press.current;
        if (current?.active) {
          swallowClick.current = true;
          const to = dropTarget(current.index, gapAt(event.currentTarget, event.clientY));
          if (to !== null) onMove(current.index, to);
        }
        end();
      },
      onPointerCancel: end,
      onClickCapture: (event) => {
        if (!swallowClick.current) return;
        swallowClick.current = false;
        event.stopPropagation();
      },
    }),
  };
}
