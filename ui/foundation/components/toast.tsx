import { AlertTriangle, Check, CheckCircle2, Copy, Info, Loader2, X, XCircle } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { toast as sonner, Toaster } from "sonner";
import { useLocale } from "../i18n/useLocale";

export type ToastKind = "success" | "info" | "warning" | "error" | "loading";
export type ToastId = string | number;

export interface ToastOptions {
  description?: string;
  /** Milliseconds before the toast closes itself; Infinity keeps it until closed. */
  duration?: number;
  /** Replaces the toast with this id (for example a loading toast) instead of adding one. */
  id?: ToastId;
}

/** Every toast but loading closes itself (each can also be closed); loading stays until replaced. */
const DEFAULT_DURATION: Record<ToastKind, number> = {
  success: 5000,
  info: 5000,
  warning: 5000,
  error: 5000,
  loading: Number.POSITIVE_INFINITY,
};

const ICONS: Record<ToastKind, ReactNode> = {
  success: <CheckCircle2 className="size-5 text-emerald-500" aria-hidden="true" />,
  info: <Info className="size-5 text-sky-500" aria-hidden="true" />,
  warning: <AlertTriangle className="size-5 text-amber-500" aria-hidden="true" />,
  error: <XCircle className="size-5 text-brand" aria-hidden="true" />,
  loading: <Loader2 className="size-5 animate-spin text-fg-muted" aria-hidden="true" />,
};

const COPIED_MS = 2000;

function CopyButton({ text }: { text: string }) {
  const { t } = useLocale();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = () => {
    navigator.clipboard.writeText(text).then(
      () => setCopied(true),
      (error: unknown) => console.warn("[toast copy error]", error),
    );
  };

  const label = copied ? t.common.copied : t.common.copyNotice;
  return (
    <button type="button" title={label} aria-label={label} onClick={copy} className="rounded-md p-1 text-fg-muted hover:text-fg">
      {copied ? <Check className="size-4" aria-hidden="true" /> : <Copy className="size-4" aria-hidden="true" />}
    </button>
  );
}

function ToastCard({ id, kind, title, description }: { id: ToastId; kind: ToastKind; title: string; description?: string }) {
  const { t } = useLocale();
  const copyText = description ? `${title}\n${description}` : title;
  return (
    <div
      role={kind === "error" || kind === "warning" ? "alert" : "status"}
      data-kind={kind}
      className="glass-island flex w-[356px] items-start gap-3 rounded-2xl border border-divider p-4 font-sans text-fg shadow-2xl shadow-black/20"
    >
      <span className="mt-0.5 shrink-0">{ICONS[kind]}</span>
      <div className="min-w-0 flex-1">
        <p className="text-sm font-semibold break-words">{title}</p>
        {description && <p className="mt-1 text-xs break-words whitespace-pre-line text-fg-secondary">{description}</p>}
      </div>
      <div className="flex shrink-0 items-center gap-0.5">
        <CopyButton text={copyText} />
        <button
          type="button"
          title={t.common.close}
          aria-label={t.common.close}
          onClick={() => sonner.dismiss(id)}
          className="rounded-md p-1 text-fg-muted hover:text-fg"
        >
          <X className="size-4" aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}

function show(kind: ToastKind, title: string, options: ToastOptions = {}): ToastId {
  return sonner.custom((id) => <ToastCard id={id} kind={kind} title={title} description={options.description} />, {
    id: options.id,
    duration: options.duration ?? DEFAULT_DURATION[kind],
  });
}

/** Transient notifications at the top centre of the window. */
export const toast = {
  success: (title: string, options?: ToastOptions) => show("success", title, options),
  info: (title: string, options?: ToastOptions) => show("info", title, options),
  warning: (title: string, options?: ToastOptions) => show("warning", title, options),
  error: (title: string, options?: ToastOptions) => show("error", title, options),
  loading: (title: string, options?: ToastOptions) => show("loading", title, options),
  dismiss: (id?: ToastId) => sonner.dismiss(id),
};

/** Where the toasts appear; rendered once beside the application's root. */
export function ToastArea() {
  // Below the header (64 px), so a toast never covers the search box or the window buttons.
  return <Toaster position="top-center" gap={10} offset={76} toastOptions={{ unstyled: true }} />;
}
