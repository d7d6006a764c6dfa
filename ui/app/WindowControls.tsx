import { Minus, Square, X } from "lucide-react";
import { currentWindow } from "../foundation/bridge";
import { useLocale } from "../foundation/i18n/useLocale";

const buttonClass =
  "flex h-8 w-10 items-center justify-center rounded-lg text-fg-muted transition hover:bg-row-hover hover:text-fg";

function run(action: () => Promise<unknown>, what: string) {
  action().catch((error: unknown) => console.error(`[WindowControls ${what} error]`, error));
}

/** Minimise, maximise and close of the frameless window, through the native shell. */
export function WindowControls() {
  const { t } = useLocale();
  const buttons = [
    { label: t.nav.minimizeWindow, icon: <Minus className="size-4" />, action: currentWindow.minimize, what: "minimize", extra: "" },
    { label: t.nav.maximizeWindow, icon: <Square className="size-3.5" />, action: currentWindow.toggleMaximize, what: "toggleMaximize", extra: "" },
    { label: t.nav.closeWindow, icon: <X className="size-4" />, action: currentWindow.close, what: "close", extra: "hover:bg-rose-500 hover:text-white" },
  ];
  return (
    <div className="flex items-center gap-0.5" data-no-drag>
      {buttons.map(({ label, icon, action, what, extra }) => (
        <button key={what} type="button" title={label} aria-label={label} className={`${buttonClass} ${extra}`} onClick={() => run(action, what)}>
          {icon}
        </button>
      ))}
    </div>
  );
}
