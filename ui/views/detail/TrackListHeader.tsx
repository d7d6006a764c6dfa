import { Clock3 } from "lucide-react";
import { useLocale } from "../../foundation/i18n/useLocale";

/** The column heads over a song list: "#", title, and duration. */
export function TrackListHeader() {
  const { t } = useLocale();
  return (
    <div className="mb-1 flex items-center gap-3 border-b border-divider px-3 pb-2 text-[11px] font-semibold tracking-wider text-fg-muted uppercase">
      <span className="w-6 text-center">#</span>
      <span className="flex-1">{t.detail.trackHeader}</span>
      <span className="flex items-center gap-1.5">
        <Clock3 className="size-3.5" />
        {t.detail.durationHeader}
      </span>
    </div>
  );
}
