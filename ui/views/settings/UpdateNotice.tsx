import { Loader2, Sparkles, X } from "lucide-react";
import { useLocale } from "../../foundation/i18n/useLocale";
import { updateFailureText } from "./updateFailure";
import { openReleasePage, useReleasePage } from "./useReleasePage";

export interface UpdateNoticeProps {
  version: string;
  onClose: () => void;
  onUpdate: () => void;
  isUpdating: boolean;
  /** The host's answer when the last Update Now failed; shown in the card. */
  error?: string | null;
}

/**
 * The floating card that announces a newer version; where the system's
 * package manager installs updates it offers the release page instead.
 */
export function UpdateNotice({ version, onClose, onUpdate, isUpdating, error }: UpdateNoticeProps) {
  const { t } = useLocale();
  const releasePage = useReleasePage(true);
  return (
    <div
      role="alert"
      data-testid="update-notice"
      className="glass-island animate-[fw-slide-down_420ms_cubic-bezier(.22,1,.36,1)] w-[340px] max-w-[360px] min-w-[320px] rounded-2xl border border-divider p-5 shadow-[0_30px_80px_-30px_rgba(0,0,0,0.55)]"
    >
      <div className="flex items-center gap-2.5">
        <span className="bg-brand-gradient flex size-8 items-center justify-center rounded-xl text-white">
          <Sparkles className="size-4" />
        </span>
        <h2 className="text-sm font-semibold text-fg">{t.update.title}</h2>
        <span className="rounded-full border border-brand-border bg-brand-soft px-2 py-0.5 font-mono text-[11px] text-brand">
          v{version}
        </span>
        <button
          type="button"
          onClick={onClose}
          disabled={isUpdating}
          aria-label={t.update.ignore}
          className="ml-auto flex size-7 items-center justify-center rounded-full text-fg-muted transition hover:bg-row-hover hover:text-fg disabled:opacity-40"
        >
          <X className="size-4" />
        </button>
      </div>
      <p className="mt-3 text-xs leading-relaxed text-fg-muted">{releasePage ? t.update.packageDesc : t.update.desc}</p>
      {error && !isUpdating && (
        <p data-testid="update-error" className="mt-3 rounded-xl border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-xs leading-relaxed text-fg-secondary">
          {updateFailureText(error, t.update)}
        </p>
      )}
      <div className="mt-4 flex justify-end gap-2">
        <button
          type="button"
          onClick={onClose}
          disabled={isUpdating}
          className="rounded-xl border border-divider px-4 py-2 text-sm font-semibold text-fg transition hover:bg-row-hover disabled:opacity-40"
        >
          {t.update.ignore}
        </button>
        <button
          type="button"
          onClick={releasePage ? () => openReleasePage(releasePage) : onUpdate}
          disabled={isUpdating}
          className="bg-brand-gradient inline-flex items-center gap-2 rounded-xl px-4 py-2 text-sm font-semibold text-white shadow-[0_8px_24px_-12px_#dd3558] transition hover:brightness-110 disabled:opacity-70"
        >
          {isUpdating && <Loader2 className="size-4 animate-spin" />}
          {releasePage ? t.update.openReleasePage : isUpdating ? t.update.updating : t.update.updateNow}
        </button>
      </div>
    </div>
  );
}
