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
  return (
    <div className="flex items-center gap-0.5" data-no-drag>
      <button
        type="button"
        title={t.nav.minimizeWindow}
        aria-label={t.nav.minimizeWindow}
        className={buttonClass}
        onClick={() => run(currentWindow.minimize, "minimize")}
      >
        <Minus className="size-4" />
      </button>
      <button
        type="button"
        title={t.nav.maximizeWindow}
        aria-label={t.nav.maximizeWindow}
        className={buttonClass}
        onClick={() => run(currentWindow.toggleMaximize, "toggleMaximize")}
      >
        <Square className="size-3.5" />
      </button>
      <button
        type="button"
        title={t.nav.closeWindow}
        aria-label={t.nav.closeWindow}
        className={`${buttonClass} hover:bg-rose-500 hover:text-white`}
        onClick={() => run(currentWindow.close, "close")}
      >
        <X className="size-4" />
      </button>
    </div>
  );
}
