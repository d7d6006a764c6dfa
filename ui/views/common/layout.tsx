import { forwardRef, type ReactNode, type UIEvent } from "react";

import { useLocale } from "../../foundation/i18n/useLocale";

/** The grid of cards: 2 columns, then 3, 4, 5 and 6 at the small to extra-large breakpoints. */
export const cardGrid = "grid grid-cols-2 gap-5 sm:grid-cols-3 md:grid-cols-4 lg:grid-cols-5 xl:grid-cols-6";

interface ViewScrollProps {
  children: ReactNode;
  onScroll?: (event: UIEvent<HTMLDivElement>) => void;
  testId?: string;
}

/** A view's scrolling area, leaving room for the pinned sidebar on the left and the player bar below. */
export const ViewScroll = forwardRef<HTMLDivElement, ViewScrollProps>(function ViewScroll({ children, onScroll, testId }, ref) {
  return (
    <div ref={ref} data-testid={testId} onScroll={onScroll} className="h-full overflow-y-auto pt-2 pr-6 pb-36 pl-20">
      <div className="mx-auto w-full max-w-[1400px]">{children}</div>
    </div>
  );
});

export function SectionHeading({ children, aside }: { children: ReactNode; aside?: ReactNode }) {
  return (
    <div className="mb-4 flex items-end justify-between gap-4">
      <h2 className="text-xl font-semibold tracking-tight text-fg">{children}</h2>
      {aside}
    </div>
  );
}

export function ViewTitle({ icon, title, subtitle, aside }: { icon: ReactNode; title: string; subtitle?: string; aside?: ReactNode }) {
  return (
    <div className="mb-6 flex items-center gap-4">
      <span className="bg-brand-gradient flex size-11 items-center justify-center rounded-2xl text-white shadow-[0_10px_28px_-12px_#dd3558]">
        {icon}
      </span>
      <div className="min-w-0 flex-1">
        <h1 className="text-2xl font-semibold tracking-tight text-fg">{title}</h1>
        {subtitle && <p className="mt-0.5 text-sm text-fg-muted">{subtitle}</p>}
      </div>
      {aside}
    </div>
  );
}

export function EmptyState({ icon, title, description, children }: { icon: ReactNode; title: string; description?: string; children?: ReactNode }) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 rounded-3xl border border-dashed border-divider px-6 py-20 text-center">
      <span className="text-fg-muted opacity-70">{icon}</span>
      <p className="text-base font-semibold text-fg-secondary">{title}</p>
      {description && <p className="max-w-md text-sm text-fg-muted">{description}</p>}
      {children}
    </div>
  );
}

/** A load that failed: the message and a retry button. */
export function LoadFailed({ message, onRetry }: { message: string; onRetry: () => void }) {
  const { t } = useLocale();
  return (
    <div className="flex flex-col items-center gap-4 py-16 text-center">
      <p className="text-sm text-rose-500">{message}</p>
      <button
        type="button"
        onClick={onRetry}
        className="rounded-xl border border-divider px-4 py-2 text-sm font-semibold text-fg transition hover:bg-row-hover"
      >
        {t.common.retry}
      </button>
    </div>
  );
}
