import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Check, Moon } from "lucide-react";
import { usePlaybackTime, type PlaybackClock } from "../../engine/playbackClock";
import { toast } from "../../foundation/components/toast";
import { useLocale } from "../../foundation/i18n/useLocale";
import { formatTime } from "../common/formatTime";
import { SLEEP_MINUTES, useSleepTimer, type SleepChoice, type SleepTimer } from "./useSleepTimer";

interface SleepTimerButtonProps {
  clock: PlaybackClock;
  /** The current song's length in seconds (0 when unknown). */
  total: number;
  /** Stops the music. */
  onStop: () => void;
  className: string;
}

/** The time left of a timer of minutes, counted down each second. */
function MinutesLeft({ endsAt }: { endsAt: number }) {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const id = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(id);
  }, []);
  return <>{formatTime(Math.ceil((endsAt - now) / 1000))}</>;
}

/** The time left of the current song. */
function SongLeft({ clock, total }: { clock: PlaybackClock; total: number }) {
  const left = usePlaybackTime(clock, (seconds) => Math.max(0, Math.ceil(total - seconds)));
  return <>{formatTime(left)}</>;
}

const isChosen = (timer: SleepTimer, choice: SleepChoice) =>
  choice.kind === "song" ? timer?.kind === "song" : timer?.kind === "minutes" && timer.minutes === choice.minutes;

/** The player bar's sleep timer: a menu of when to stop, and the time left while one runs. */
export function SleepTimerButton({ clock, total, onStop, className }: SleepTimerButtonProps) {
  const { t } = useLocale();
  const { timer, start, cancel } = useSleepTimer(clock, total, () => {
    onStop();
    toast.info(t.player.sleepStopped);
  });
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    menuRef.current?.querySelector<HTMLElement>("[role=menuitemradio]")?.focus();
    const closeOutside = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", closeOutside);
    return () => document.removeEventListener("pointerdown", closeOutside);
  }, [open]);

  const close = () => {
    setOpen(false);
    buttonRef.current?.focus();
  };
  const choose = (choice: SleepChoice) => {
    start(choice);
    close();
  };
  const menuKeys = (e: KeyboardEvent<HTMLDivElement>) => {
    const items = [...(menuRef.current?.querySelectorAll<HTMLElement>("[role^=menuitem]") ?? [])];
    const at = items.indexOf(document.activeElement as HTMLElement);
    const step = { ArrowDown: 1, ArrowUp: -1 }[e.key];
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      close();
    } else if (step !== undefined && items.length > 0) {
      e.preventDefault();
      items[(at + step + items.length) % items.length].focus();
    } else if (e.key === "Tab") {
      setOpen(false);
    }
  };

  const choices: Array<{ choice: SleepChoice; label: string }> = [
    ...SLEEP_MINUTES.map((minutes) => ({ choice: { kind: "minutes", minutes } as SleepChoice, label: `${minutes} ${t.player.sleepMinutes}` })),
    { choice: { kind: "song" }, label: t.player.sleepEndOfSong },
  ];
  const left = timer === null ? null : timer.kind === "minutes" ? <MinutesLeft endsAt={timer.endsAt} /> : <SongLeft clock={clock} total={total} />;
  const title = timer === null ? t.player.sleepTimer : `${t.player.sleepTimer} · ${timer.kind === "song" ? t.player.sleepEndOfSong : `${timer.minutes} ${t.player.sleepMinutes}`}`;

  return (
    <div ref={rootRef} className="relative">
      <button
        ref={buttonRef}
        type="button"
        className={`${className} ${timer ? "w-auto! gap-1 bg-brand-soft px-2 text-brand hover:text-brand" : ""}`}
        title={title}
        aria-label={t.player.sleepTimer}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <Moon className="size-4" />
        {left && (
          <span data-testid="sleep-timer-left" className="font-mono text-[11px] tabular-nums">
            {left}
          </span>
        )}
      </button>
      {open && (
        <div
          ref={menuRef}
          role="menu"
          aria-label={t.player.sleepTimer}
          onKeyDown={menuKeys}
          className="absolute right-0 bottom-12 z-50 w-48 rounded-2xl border border-divider bg-modal p-1.5 text-sm text-fg shadow-[0_16px_40px_-16px_rgba(0,0,0,0.5)]"
        >
          <p className="px-3 pt-1.5 pb-1 text-xs font-medium text-fg-muted">{t.player.sleepTimer}</p>
          {choices.map(({ choice, label }) => {
            const checked = isChosen(timer, choice);
            return (
              <button
                key={label}
                type="button"
                role="menuitemradio"
                aria-checked={checked}
                onClick={() => choose(choice)}
                className="flex w-full items-center justify-between rounded-xl px-3 py-2 text-left outline-none hover:bg-row-hover focus-visible:bg-row-hover"
              >
                {label}
                {checked && <Check className="size-4 text-brand" />}
              </button>
            );
          })}
          {timer && (
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                cancel();
                close();
              }}
              className="mt-1 flex w-full items-center rounded-xl border-t border-divider px-3 py-2 text-left text-fg-secondary outline-none hover:bg-row-hover focus-visible:bg-row-hover"
            >
              {t.player.sleepOff}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
