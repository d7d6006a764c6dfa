// Shown instead of the main layout while the user is not signed in: the
// sign-in button that opens the token service's page, and a form for pasting
// a music user token by hand.

import { ChevronDown, FileKey, KeyRound, Loader2, Lock, Music2 } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { currentWindow } from "../foundation/bridge";
import { BrowserOpenError } from "./browserOpenError";
import { errorText } from "./playbackErrors";
import { APP_NAME } from "../foundation/config";
import { useLocale } from "../foundation/i18n/useLocale";

export interface SignInScreenProps {
  /**
   * Opens the sign-in page in the current UI language and resolves with its
   * address; a `BrowserOpenError` says the browser did not start.
   */
  onSignIn: () => Promise<string>;
  /** Signs in with a pasted token; a rejection's message is shown under the form. */
  onSubmitToken: (token: string) => Promise<unknown>;
  /** The engine status, formatted in the current language. */
  statusText: string;
  /** The window buttons of the title bar (none on macOS). */
  windowControls?: ReactNode;
  /** The own-key settings, behind a toggle of their own (only inside the shell). */
  ownKey?: ReactNode;
}

function AppIcon({ size }: { size: "sm" | "lg" }) {
  const box = size === "lg" ? "h-16 w-16 rounded-2xl" : "h-6 w-6 rounded-md";
  const icon = size === "lg" ? 30 : 14;
  return (
    <div className={`bg-brand-gradient grid place-items-center text-white shadow-lg shadow-[#dd355840] ${box}`}>
      <Music2 size={icon} strokeWidth={2.2} aria-hidden />
    </div>
  );
}

// A small text button that opens and closes the section below it.
function DisclosureToggle(props: { open: boolean; onToggle: () => void; icon: ReactNode; className: string; children: ReactNode }) {
  return (
    <button
      type="button"
      onClick={props.onToggle}
      aria-expanded={props.open}
      className={`text-fg-muted hover:text-fg mx-auto flex items-center gap-1.5 text-xs transition-colors ${props.className}`}
    >
      {props.icon}
      {props.children}
      <ChevronDown size={13} aria-hidden className={`transition-transform duration-300 ${props.open ? "rotate-180" : ""}`} />
    </button>
  );
}

/** What became of the last press of Sign In. */
type BrowserState = { phase: "opening" } | { phase: "opened" | "failed"; url: string | null; detail?: string };

// The sign-in address, selectable and with a copy button, for when no browser appears.
function SignInAddress({ url }: { url: string }) {
  const { t } = useLocale();
  const [copied, setCopied] = useState(false);
  const copy = () => {
    navigator.clipboard
      ?.writeText(url)
      .then(() => setCopied(true))
      .catch(() => undefined);
  };
  return (
    <div className="mt-2 flex items-center gap-2">
      <input
        readOnly
        value={url}
        aria-label={t.auth.signInAddress}
        onFocus={(e) => e.currentTarget.select()}
        className="bg-input text-fg min-w-0 flex-1 rounded-lg px-3 py-1.5 font-mono text-[11px] outline-none select-text"
      />
      <button type="button" onClick={copy} className="text-brand shrink-0 text-xs font-semibold">
        {copied ? t.auth.addressCopied : t.auth.copyAddress}
      </button>
    </div>
  );
}

function startWindowDrag(event: React.MouseEvent) {
  if (event.button !== 0 || event.target !== event.currentTarget) return;
  currentWindow.startDrag().catch(() => undefined);
}

export function SignInScreen({ onSignIn, onSubmitToken, statusText, windowControls, ownKey }: SignInScreenProps) {
  const { t } = useLocale();
  const [manualOpen, setManualOpen] = useState(false);
  const [ownKeyOpen, setOwnKeyOpen] = useState(false);
  const [token, setToken] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [browser, setBrowser] = useState<BrowserState | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (manualOpen) inputRef.current?.focus();
  }, [manualOpen]);

  const signIn = () => {
    setBrowser({ phase: "opening" });
    onSignIn().then(
      (url) => setBrowser({ phase: "opened", url }),
      (reason: unknown) => {
        console.error("[SignInScreen] 打开登录页失败:", reason);
        const url = reason instanceof BrowserOpenError ? reason.url : null;
        setBrowser({ phase: "failed", url, detail: errorText(reason) });
      },
    );
  };

  const toggleManual = () => {
    setManualOpen((open) => !open);
    setError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = token.trim();
    if (!trimmed || submitting) return;
    setSubmitting(true);
    setError(null);
    try {
      await onSubmitToken(trimmed);
    } catch (reason) {
      setError(reason instanceof Error ? reason.message : typeof reason === "string" ? reason : "");
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <div className="bg-app text-fg relative flex h-screen w-screen flex-col overflow-hidden select-none">
      <div aria-hidden className="pointer-events-none absolute inset-0">
        <div className="bg-brand-gradient absolute -top-40 left-1/2 h-[520px] w-[520px] -translate-x-1/2 rounded-full opacity-25 blur-[120px]" />
        <div className="absolute right-[-120px] bottom-[-160px] h-[420px] w-[420px] rounded-full bg-[#702173] opacity-20 blur-[120px]" />
      </div>

      <header className="relative z-10 flex h-12 shrink-0 items-center gap-2 px-4" onMouseDown={startWindowDrag}>
        <div className="pointer-events-none flex items-center gap-2">
          <AppIcon size="sm" />
          <span className="text-fg-secondary text-sm font-semibold tracking-wide">{APP_NAME}</span>
        </div>
        <div className="ml-auto">{windowControls}</div>
      </header>

      <main className="relative z-10 flex flex-1 items-center justify-center px-6">
        <div className="glass-island border-divider w-full max-w-[420px] rounded-3xl border p-8 shadow-2xl shadow-black/20">
          <div className="flex flex-col items-center text-center">
            <AppIcon size="lg" />
            <h1 className="mt-5 text-2xl font-semibold">{t.auth.title}</h1>
            <p className="text-fg-muted mt-3 text-sm leading-relaxed">
              {APP_NAME} {t.auth.descPrefix}
            </p>
            <button
              type="button"
              onClick={signIn}
              disabled={browser?.phase === "opening"}
              className="bg-brand-gradient mt-7 flex w-full items-center justify-center gap-2 rounded-full px-6 py-3 text-sm font-semibold text-white shadow-lg shadow-[#dd355840] transition-transform duration-200 ease-[var(--ease-fluid)] hover:scale-[1.02] active:scale-[0.98] disabled:opacity-70"
            >
              {browser?.phase === "opening" && <Loader2 size={14} className="animate-spin" aria-hidden />}
              {t.auth.authorize}
            </button>
          </div>

          {browser && browser.phase !== "opening" && (
            <div
              data-testid="sign-in-guidance"
              role={browser.phase === "failed" ? "alert" : undefined}
              className={`mt-5 rounded-2xl border px-4 py-3 text-left text-xs leading-relaxed ${
                browser.phase === "failed" ? "border-amber-500/40 bg-amber-500/10" : "border-divider bg-input"
              }`}
            >
              {browser.url ? (
                <p className="text-fg-secondary">
                  {browser.phase === "failed" ? t.auth.browserFailed : t.auth.browserOpened}{" "}
                  <button type="button" onClick={() => setManualOpen(true)} className="text-brand font-semibold underline-offset-2 hover:underline">
                    {t.auth.enterTokenInstead}
                  </button>
                </p>
              ) : (
                <p className="text-fg-secondary">{t.auth.browserFailedNoAddress}</p>
              )}
              {browser.url && <SignInAddress url={browser.url} />}
              {browser.phase === "failed" && browser.detail && <p className="text-fg-muted mt-2 font-mono text-[10px] break-words">{browser.detail}</p>}
            </div>
          )}

          <DisclosureToggle open={manualOpen} onToggle={toggleManual} icon={<KeyRound size={13} aria-hidden />} className="mt-5">
            {manualOpen ? t.auth.collapseManual : t.auth.manualInput}
          </DisclosureToggle>

          {manualOpen && (
            <form onSubmit={submit} className="mt-4 flex flex-col gap-3">
              <input
                ref={inputRef}
                value={token}
                onChange={(e) => setToken(e.target.value)}
                placeholder={t.auth.tokenPlaceholder}
                spellCheck={false}
                autoComplete="off"
                className="bg-input text-fg focus:ring-brand-border w-full rounded-xl px-4 py-2.5 font-mono text-xs outline-none focus:ring-2"
              />
              <button
                type="submit"
                disabled={submitting}
                className="border-brand-border bg-brand-soft text-brand flex items-center justify-center gap-2 rounded-xl border px-4 py-2.5 text-sm font-semibold transition-opacity disabled:opacity-60"
              >
                {submitting && <Loader2 size={14} className="animate-spin" aria-hidden />}
                {t.auth.applyAndLogin}
              </button>
              {error !== null && (
                <p role="alert" className="text-xs break-words text-red-500 dark:text-red-400">
                  {t.auth.tokenError}
                  {error && <span className="mt-0.5 block opacity-80">{error}</span>}
                </p>
              )}
            </form>
          )}

          {ownKey && (
            <>
              <DisclosureToggle
                open={ownKeyOpen}
                onToggle={() => setOwnKeyOpen((open) => !open)}
                icon={<FileKey size={13} aria-hidden />}
                className="mt-3"
              >
                {ownKeyOpen ? t.ownKey.collapse : t.ownKey.toggle}
              </DisclosureToggle>
              {ownKeyOpen && <div className="mt-4">{ownKey}</div>}
            </>
          )}

          <p className="text-fg-muted mt-6 flex items-center justify-center gap-1.5 text-[11px]">
            <Lock size={11} aria-hidden />
            {t.auth.securityNote}
          </p>
        </div>
      </main>

      <footer className="text-fg-muted relative z-10 shrink-0 pb-4 text-center text-[11px]" role="status">
        {statusText || t.auth.ready}
      </footer>
    </div>
  );
}
