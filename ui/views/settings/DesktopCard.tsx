import { useEffect, useState } from "react";
import { BellRing } from "lucide-react";
import { getDesktopSettings, setDesktopSettings, type DesktopSettings } from "../../foundation/desktopSettings";
import { useLocale } from "../../foundation/i18n/useLocale";
import { Switch } from "../common/Switch";

/** The desktop's side of Fenwa: song notifications. */
export function DesktopCard() {
  const { t } = useLocale();
  const texts = t.desktop;
  const [settings, setSettings] = useState<DesktopSettings | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let live = true;
    getDesktopSettings().then(
      (stored) => live && setSettings(stored),
      (error: unknown) => {
        console.warn("[DesktopCard]", error);
        if (live) setFailed(true);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const change = (changes: Partial<DesktopSettings>) => {
    setDesktopSettings(changes).then(setSettings, (error: unknown) => {
      console.warn("[DesktopCard]", error);
      setFailed(true);
    });
  };

  return (
    <section className="rounded-2xl border border-divider bg-section p-5" aria-label={texts.title}>
      <div className="mb-4 flex items-center gap-2.5">
        <span className="flex size-7 items-center justify-center rounded-lg bg-brand-soft text-brand">
          <BellRing className="size-4" />
        </span>
        <h3 className="text-sm font-semibold text-fg">{texts.title}</h3>
      </div>
      {failed && (
        <p role="alert" className="mb-3 text-xs text-rose-600 dark:text-rose-400">
          {texts.failed}
        </p>
      )}
      {settings && (
        <div className="flex items-center gap-4">
          <div className="min-w-0 flex-1">
            <p className="text-sm font-semibold text-fg">{texts.notifications}</p>
            <p className="mt-1 text-xs leading-relaxed text-fg-muted">{texts.notificationsDesc}</p>
          </div>
          <Switch checked={settings.notifications} onChange={(next) => change({ notifications: next })} label={texts.notifications} />
        </div>
      )}
    </section>
  );
}
