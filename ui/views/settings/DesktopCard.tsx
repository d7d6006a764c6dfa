import { useEffect, useState } from "react";
import { BellRing } from "lucide-react";
import {
  getDesktopSettings,
  onTrayAvailable,
  setDesktopSettings,
  type DesktopSettings,
  type DesktopSettingsAnswer,
} from "../../foundation/desktopSettings";
import { hostPlatform } from "../../foundation/bridge";
import { useLocale } from "../../foundation/i18n/useLocale";
import { Switch } from "../common/Switch";

/** The desktop's side of Fenwa: song notifications, closing to the tray and presence in the chat client. */
export function DesktopCard() {
  const { t } = useLocale();
  const texts = t.desktop;
  // Why there is no tray, in the words of the host's desktop.
  const trayUnavailable = hostPlatform() === "linux" ? texts.closeToTrayUnavailableLinux : texts.closeToTrayUnavailable;
  const [settings, setSettings] = useState<DesktopSettingsAnswer | null>(null);
  const [failed, setFailed] = useState(false);
  const [clientId, setClientId] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    getDesktopSettings().then(
      (stored) => live && setSettings(stored),
      (error: unknown) => {
        console.warn("[DesktopCard]", error);
        if (live) setFailed(true);
      },
    );
    const unsubscribe = onTrayAvailable((trayAvailable) => {
      if (live) setSettings((current) => current && { ...current, trayAvailable });
    }).catch(() => () => {});
    return () => {
      live = false;
      void unsubscribe.then((remove) => remove());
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
      {settings && (
        <div className="mt-4 flex items-center gap-4 border-t border-divider pt-4">
          <div className="min-w-0 flex-1">
            <p className="text-sm font-semibold text-fg">{texts.closeToTray}</p>
            <p className="mt-1 text-xs leading-relaxed text-fg-muted">
              {settings.trayAvailable ? texts.closeToTrayDesc : trayUnavailable}
            </p>
          </div>
          <Switch
            checked={settings.closeToTray && settings.trayAvailable}
            disabled={!settings.trayAvailable}
            onChange={(next) => change({ closeToTray: next })}
            label={texts.closeToTray}
          />
        </div>
      )}
      {settings && (
        <div className="mt-4 border-t border-divider pt-4">
          <div className="flex items-center gap-4">
            <div className="min-w-0 flex-1">
              <p className="text-sm font-semibold text-fg">{texts.chatPresence}</p>
              <p className="mt-1 text-xs leading-relaxed text-fg-muted">{texts.chatPresenceDesc}</p>
            </div>
            <Switch checked={settings.chatPresence} onChange={(next) => change({ chatPresence: next })} label={texts.chatPresence} />
          </div>
          <div className="mt-3 flex gap-2">
            <input
              value={clientId ?? settings.chatClientId}
              onChange={(e) => setClientId(e.target.value.replace(/\D/g, "").slice(0, 32))}
              placeholder={texts.chatClientId}
              aria-label={texts.chatClientId}
              className="min-w-0 flex-1 rounded-xl border border-divider bg-input px-3 py-2 font-mono text-xs text-fg outline-none focus:border-brand-border"
            />
            <button
              type="button"
              className="inline-flex items-center justify-center rounded-xl border border-divider px-4 py-2 text-sm font-semibold text-fg transition hover:bg-row-hover disabled:opacity-45"
              disabled={clientId === null || clientId === settings.chatClientId}
              onClick={() => {
                change({ chatClientId: clientId ?? "" });
                setClientId(null);
              }}
            >
              {texts.chatClientIdSave}
            </button>
          </div>
          <p className="mt-2 text-xs text-fg-muted">{texts.chatClientIdHelp}</p>
        </div>
      )}
    </section>
  );
}
