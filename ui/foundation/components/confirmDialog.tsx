import { AlertTriangle, Info, X } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { createRoot } from "react-dom/client";
import { classNames } from "../classNames";
import { useLocale } from "../i18n/useLocale";

export type ConfirmVariant = "default" | "warning" | "danger";

export interface ConfirmOptions {
  title?: string;
  description?: string;
  confirmText?: string;
  cancelText?: string;
  variant?: ConfirmVariant;
}

const CLOSE_DELAY_MS = 200;

interface ConfirmModalProps extends Required<Omit<ConfirmOptions, "description">> {
  description?: string;
  onClose: (confirmed: boolean) => void;
}

function ConfirmModal({ title, description, confirmText, cancelText, variant, onClose }: ConfirmModalProps) {
  const { t } = useLocale();
  const [closing, setClosing] = useState(false);
  const titleId = useId();
  const close = (confirmed: boolean) => {
    if (closing) return;
    setClosing(true);
    onClose(confirmed);
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  const Icon = variant === "default" ? Info : AlertTriangle;
  return (
    <div
      data-testid="confirm-overlay"
      className={classNames(
        "fixed inset-0 z-[1000] flex items-center justify-center bg-black/40 font-sans transition-opacity duration-200",
        closing ? "opacity-0" : "opacity-100",
      )}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close(false);
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="relative w-[380px] max-w-[calc(100vw-32px)] rounded-2xl border border-divider bg-modal p-5 text-fg shadow-2xl"
      >
        <button
          type="button"
          title={t.common.close}
          aria-label={t.common.close}
          onClick={() => close(false)}
          className="absolute top-3 right-3 rounded-md p-1 text-fg-muted hover:text-fg"
        >
          <X className="size-4" aria-hidden="true" />
        </button>
        <div className="flex items-center gap-2.5 pr-6">
          <Icon
            className={classNames("size-5 shrink-0", variant === "default" ? "text-fg-secondary" : variant === "danger" ? "text-brand" : "text-coral")}
            aria-hidden="true"
          />
          <h2 id={titleId} className="text-base font-semibold">
            {title}
          </h2>
        </div>
        {description && <p className="mt-3 text-sm leading-relaxed text-fg-secondary">{description}</p>}
        <div className="mt-5 flex justify-end gap-2">
          <button
            type="button"
            onClick={() => close(false)}
            className="rounded-lg bg-input px-4 py-1.5 text-sm font-semibold text-fg hover:opacity-80"
          >
            {cancelText}
          </button>
          <button
            type="button"
            autoFocus
            onClick={() => close(true)}
            className={classNames(
              "rounded-lg px-4 py-1.5 text-sm font-semibold text-white hover:opacity-90",
              variant === "danger" ? "bg-brand" : "bg-brand-gradient",
            )}
          >
            {confirmText}
          </button>
        </div>
      </div>
    </div>
  );
}

/**
 * Asks the user to confirm, in a small modal outside the main component tree.
 * True when confirmed; false when cancelled, closed, dismissed with Escape or
 * by a click outside it.
 */
export function confirmDialog({
  title = "提示",
  description,
  confirmText = "确认",
  cancelText = "取消",
  variant = "default",
}: ConfirmOptions = {}): Promise<boolean> {
  const host = document.createElement("div");
  document.body.appendChild(host);
  const root = createRoot(host);
  return new Promise<boolean>((resolve) => {
    const onClose = (confirmed: boolean) => {
      resolve(confirmed);
      setTimeout(() => {
        root.unmount();
        host.remove();
      }, CLOSE_DELAY_MS);
    };
    root.render(
      <ConfirmModal
        title={title}
        description={description}
        confirmText={confirmText}
        cancelText={cancelText}
        variant={variant}
        onClose={onClose}
      />,
    );
  });
}
