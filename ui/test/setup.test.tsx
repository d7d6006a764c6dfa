import { render, screen } from "@testing-library/react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef } from "react";
import { expect, it } from "vitest";

function VirtualList({ count }: { count: number }) {
  const parent = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({ count, getScrollElement: () => parent.current, estimateSize: () => 56, overscan: 2 });
  return (
    <div ref={parent} style={{ overflow: "auto" }}>
      <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
        {virtualizer.getVirtualItems().map((item) => (
          <div
            key={item.key}
            data-index={item.index}
            ref={virtualizer.measureElement}
            style={{ position: "absolute", top: 0, transform: `translateY(${item.start}px)`, height: "56px" }}
          >
            row {item.index}
          </div>
        ))}
      </div>
    </div>
  );
}

it("lets virtual lists render a window's worth of measured rows", () => {
  render(<VirtualList count={1000} />);
  const rows = screen.getAllByText(/^row \d+$/);
  expect(rows.length).toBeGreaterThanOrEqual(14);
  expect(rows.length).toBeLessThan(30);
});
