import { useCallback, useEffect, useState, type ReactNode } from "react";
import { Loader2, Radio, TriangleAlert } from "lucide-react";
import { openUrl } from "../../foundation/bridge";
import { useLocale } from "../../foundation/i18n/useLocale";
import {
  authoriseLastFm,
  clearRejectedScrobbles,
  completeLastFm,
  connectListenBrainz,
  disconnectScrobbling,
  getScrobbleStatus,
  LASTFM_NOT_AUTHORISED_YET,
  type ScrobbleServiceName,
  type ScrobbleServiceStatus,
  type ScrobbleStatus,
} from "../../foundation/scrobbleCommands";

/** How often the card asks whether the user has allowed access on Last.fm, while it waits. */
export const LASTFM_POLL_MS = 4000;

type Texts = ReturnType<typeof useLocale>["t"]["scrobbling"];

const buttonBase = "inline-flex items-center justify-center gap-2 rounded-xl px-4 py-2 text-sm font-semibold transition disabled:opacity-45";
const softButton = `${buttonBase} border border-divider text-fg hover:bg-row-hover`;
const brandButton = `${buttonBase} bg-brand-gradient text-white hover:brightness-110`;
const field =
  "min-w-0 flex-1 rounded-xl border border-divider bg-input px-3 py-2 font-mono text-xs text-fg outline-none focus:border-brand-border";

const fill = (text: string, values: Record<string, string | number>) =>
  text.replace(/\{(\w+)\}/g, (whole, key: string) => String(values[key] ?? whole));

/** Connecting and disconnecting ListenBrainz and Last.fm, and what waits or was refused. Off until a service is connected. */
export function ScrobblingCard() {
  const { t } = useLocale();
  const texts = t.scrobbling;
  const [status, setStatus] = useState<ScrobbleStatus | null>(null);
  const [failed, setFailed] = useState(false);

  const refresh = useCallback(
    () =>
      getScrobbleStatus().then(
        (next) => {
          setStatus(next);
          setFailed(false);
        },
        (error: unknown) => {
          console.warn("[Scrobbling] 读取状态失败:", error);
          setFailed(true);
        },
      ),
    [],
  );
  useEffect(() => {
    let live = true;
    getScrobbleStatus().then(
      (next) => live && setStatus(next),
      (error: unknown) => {
        console.warn("[Scrobbling] 读取状态失败:", error);
        if (live) setFailed(true);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <section className="rounded-2xl border border-divider bg-section p-5" aria-label={texts.title}>
      <div className="mb-2 flex items-center gap-2.5">
        <span className="flex size-7 items-center justify-center rounded-lg bg-brand-soft text-brand">
          <Radio className="size-4" />
        </span>
        <h3 className="text-sm font-semibold text-fg">{texts.title}</h3>
      </div>
      <p className="mb-4 text-xs leading-relaxed text-fg-muted">{texts.desc}</p>
      {failed && <Problem>{texts.statusFailed}</Problem>}
      {status?.storeProblem && <Problem>{fill(texts.storeProblem, { reason: status.storeProblem })}</Problem>}
      {status && (
        <div className="space-y-3">
          <Service name="listenbrainz" title="ListenBrainz" status={status.listenbrainz} texts={texts} onChanged={refresh}>
            <ListenBrainzForm texts={texts} onConnected={refresh} />
          </Service>
          <Service name="lastfm" title="Last.fm" status={status.lastfm} texts={texts} onChanged={refresh}>
            <LastFmForm texts={texts} authorising={status.lastfm.authorising === true} onConnected={refresh} />
          </Service>
        </div>
      )}
    </section>
  );
}

/** A one-line field labelled by its placeholder; `secret` hides what is typed. */
function Field(props: { label: string; value: string; onChange: (next: string) => void; secret?: boolean }) {
  return (
    <input
      type={props.secret ? "password" : "text"}
      value={props.value}
      onChange={(e) => props.onChange(e.target.value)}
      placeholder={props.label}
      aria-label={props.label}
      className={field}
    />
  );
}

function Problem({ children }: { children: ReactNode }) {
  return (
    <p role="alert" className="mb-3 flex items-start gap-2 rounded-xl bg-amber-500/15 px-3 py-2 text-xs text-amber-700 dark:text-amber-300">
      <TriangleAlert className="mt-0.5 size-3.5 shrink-0" />
      <span>{children}</span>
    </p>
  );
}

function Service(props: {
  name: ScrobbleServiceName;
  title: string;
  status: ScrobbleServiceStatus;
  texts: Texts;
  onChanged: () => Promise<void>;
  children: ReactNode;
}) {
  const { name, title, status, texts, onChanged } = props;
  const act = (work: () => Promise<void>) => () =>
    void work()
      .catch((error: unknown) => console.warn(`[Scrobbling] ${name}:`, error))
      .then(onChanged);
  return (
    <div className="rounded-xl border border-divider p-4" data-testid={`scrobble-${name}`}>
      <div className="flex items-center gap-3">
        <div className="min-w-0 flex-1">
          <p className="text-sm font-semibold text-fg">{title}</p>
          <p className="truncate text-xs text-fg-muted">
            {status.connected && status.user ? fill(texts.connectedAs, { user: status.user }) : texts.notConnected}
          </p>
        </div>
        {status.connected && (
          <button type="button" className={softButton} onClick={act(() => disconnectScrobbling(name))}>
            {texts.disconnect}
          </button>
        )}
      </div>
      {status.refused && <p className="mt-2 text-xs text-amber-600 dark:text-amber-400">{texts.refused}</p>}
      {status.unreadable && <p className="mt-2 text-xs text-amber-600 dark:text-amber-400">{texts.unreadable}</p>}
      {status.pending > 0 && <p className="mt-2 text-xs text-fg-muted">{fill(texts.pending, { count: status.pending })}</p>}
      {(!status.connected || status.refused) && <div className="mt-3">{props.children}</div>}
      {status.rejected.length > 0 && (
        <div className="mt-3 border-t border-divider pt-3">
          <div className="flex items-center">
            <p className="flex-1 text-xs font-semibold text-fg">{texts.rejectedTitle}</p>
            <button type="button" className="text-xs font-semibold text-brand" onClick={act(() => clearRejectedScrobbles(name))}>
              {texts.clearRejected}
            </button>
          </div>
          <ul className="mt-1 max-h-32 space-y-1 overflow-y-auto">
            {status.rejected.map((item) => (
              <li key={`${item.listenedAt}-${item.title}`} className="text-xs text-fg-muted">
                <span className="text-fg">{item.title}</span> · {item.artist} — {item.reason}
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}

function useConnecting(texts: Texts) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(String(failure) === LASTFM_NOT_AUTHORISED_YET ? texts.lastFmNotYet : fill(texts.connectFailed, { reason: String(failure) }));
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, run };
}

function ListenBrainzForm({ texts, onConnected }: { texts: Texts; onConnected: () => Promise<void> }) {
  const [token, setToken] = useState("");
  const { busy, error, run } = useConnecting(texts);
  const connect = () =>
    run(async () => {
      await connectListenBrainz(token.trim());
      setToken("");
      await onConnected();
    });
  return (
    <>
      <p className="mb-2 text-xs text-fg-muted">{texts.listenBrainzHelp}</p>
      <div className="flex gap-2">
        <Field label={texts.listenBrainzToken} value={token} onChange={setToken} secret />
        <button type="button" className={brandButton} disabled={!token.trim() || busy} onClick={() => void connect()}>
          {busy && <Loader2 className="size-4 animate-spin" />}
          {texts.connect}
        </button>
      </div>
      {error && <p role="alert" className="mt-2 text-xs text-rose-600 dark:text-rose-400">{error}</p>}
    </>
  );
}

function LastFmForm({ texts, authorising, onConnected }: { texts: Texts; authorising: boolean; onConnected: () => Promise<void> }) {
  const [apiKey, setApiKey] = useState("");
  const [secret, setSecret] = useState("");
  const { busy, error, run } = useConnecting(texts);

  // While the user answers in the browser, ask now and then whether access was allowed.
  useEffect(() => {
    if (!authorising) return;
    const timer = window.setInterval(() => {
      completeLastFm()
        .then(onConnected)
        .catch((failure: unknown) => {
          if (String(failure) !== LASTFM_NOT_AUTHORISED_YET) void onConnected();
        });
    }, LASTFM_POLL_MS);
    return () => window.clearInterval(timer);
  }, [authorising, onConnected]);

  if (authorising) {
    return (
      <>
        <p className="mb-2 flex items-center gap-2 text-xs text-fg-muted">
          <Loader2 className="size-3.5 animate-spin text-brand" />
          {texts.lastFmWaiting}
        </p>
        <button
          type="button"
          className={brandButton}
          disabled={busy}
          onClick={() =>
            void run(async () => {
              await completeLastFm();
              await onConnected();
            })
          }
        >
          {texts.lastFmDone}
        </button>
        {error && <p role="alert" className="mt-2 text-xs text-rose-600 dark:text-rose-400">{error}</p>}
      </>
    );
  }
  const authorise = () =>
    run(async () => {
      const { url } = await authoriseLastFm(apiKey.trim(), secret.trim());
      setSecret("");
      await openUrl(url);
      await onConnected();
    });
  return (
    <>
      <p className="mb-2 text-xs text-fg-muted">{texts.lastFmHelp}</p>
      <div className="flex flex-col gap-2">
        <Field label={texts.lastFmApiKey} value={apiKey} onChange={setApiKey} />
        <Field label={texts.lastFmSecret} value={secret} onChange={setSecret} secret />
        <button
          type="button"
          className={`${brandButton} self-start`}
          disabled={!apiKey.trim() || !secret.trim() || busy}
          onClick={() => void authorise()}
        >
          {busy && <Loader2 className="size-4 animate-spin" />}
          {texts.lastFmAuthorise}
        </button>
      </div>
      {error && <p role="alert" className="mt-2 text-xs text-rose-600 dark:text-rose-400">{error}</p>}
    </>
  );
}
