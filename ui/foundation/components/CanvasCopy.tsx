import { useLayoutEffect, useRef, type CSSProperties } from "react";

/**
 * Shows a canvas drawn elsewhere (a blurred copy of an artwork), stretched
 * over its box grown by `reach` CSS pixels on every side.
 */
export function CanvasCopy({ canvas, reach, className, style }: { canvas: HTMLCanvasElement; reach: number; className?: string; style?: CSSProperties }) {
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    box.current?.replaceChildren(canvas);
  }, [canvas]);
  return <div ref={box} aria-hidden="true" className={`pointer-events-none absolute ${className ?? ""}`} style={{ inset: -reach, ...style }} />;
}
