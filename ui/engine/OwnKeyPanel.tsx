// The user's own MusicKit key: a form that hands the key file and its ids to
// the host, or, once a key is set, the ids in use and a button that stops
// using it. After each change the engine takes its developer token anew.
// Shown on the sign-in screen and in the settings dialog; the key itself
// never comes into the page.

import { Loader2 } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { useLocale } from "../foundation/i18n/useLocale";
import { clearOwnKey, getOwnKey, setOwnKey, type OwnKeyInfo } from "../foundation/ownKeyCommands";

export interface OwnKeyPanelProps {
  /** Makes the engine take its developer token from the new source; a rejection's message is shown. */
  onChanged: () => Promise<void>;
}

const input =
  "bg-input text-fg focus:ring-brand-border w-full rounded-xl px-4 py-2.5 font-mono text-xs outline-none focus:ring-2";
const button =
  "border-brand-border bg-brand-soft text-brand flex items-center justify-center gap-2 rounded-xl border px-4 py-2.5 text-sm font-semibold transition-opacity disabled:opacity-60";

/** Apple names a downloaded key "AuthKey_<key id>.p8". */
function keyIdOfFileName(path: string): string | null {
  return /AuthKey_([A-Z0-9]{10})\.p8$/.exec(path.trim())?.[1] ?? null;
}

function TextField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <input
      value={value}
      onChange={(e) => onChange(e.target.value)}
      placeholder={label}
      aria-label={label}
      spellCheck={false}
      autoComplete="off"
      className={input}
    />
  );
}

export function OwnKeyPanel({ onChanged }: OwnKeyPanelProps) {
  const { t } = useLocale();
  // undefined: not known yet; null: no key of the user's own.
  const [key, setKey] = useState<OwnKeyInfo | null | undefined>(undefined);
  const [unavailable, setUnavailable] = useState(false);
  const [keyFile, setKeyFile] = useState("");
  const [keyId, setKeyId] = useState("");
  const [teamId, setTeamId] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    getOwnKey().then(
      (stored) => live && setKey(stored),
      (reason: unknown) => {
        console.warn("[OwnKeyPanel]", reason);
        if (live) setUnavailable(true);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  if (unavailable || key === undefined) return null;

  const change = async (action: () => Promise<OwnKeyInfo | null>) => {
    setBusy(true);
    setError(null);
    try {
      setKey(await action());
      await onChanged();
    } catch (reason) {
      const message = reason instanceof Error ? reason.message : typeof reason === "string" ? reason : "";
      setError(message || t.ownKey.failed);
    } finally {
      setBusy(false);
    }
  };

  const save = (event: FormEvent) => {
    event.preventDefault();
    if (busy || !keyFile.trim() || !keyId.trim() || !teamId.trim()) return;
    void change(() => setOwnKey(keyFile.trim(), keyId.trim(), teamId.trim()));
  };

  const remove = () =>
    void change(async () => {
      await clearOwnKey();
      return null;
    });

  const chooseFile = (path: string) => {
    setKeyFile(path);
    const fromName = keyIdOfFileName(path);
    if (fromName && !keyId) setKeyId(fromName);
  };

  return (
    <div data-testid="own-key" className="flex flex-col gap-3 text-left">
      <p className="text-fg-muted text-xs leading-relaxed">{t.ownKey.desc}</p>
      {key ? (
        <>
          <p className="text-fg text-sm">
            {t.ownKey.inUse}
            <span className="text-fg-muted ml-2 font-mono text-xs">
              {key.keyId} · {key.teamId}
            </span>
          </p>
          <button type="button" className={button} disabled={busy} onClick={remove}>
            {busy && <Loader2 size={14} className="animate-spin" aria-hidden />}
            {t.ownKey.remove}
          </button>
        </>
      ) : (
        <form onSubmit={save} className="flex flex-col gap-3">
          <TextField label={t.ownKey.keyFile} value={keyFile} onChange={chooseFile} />
          <div className="flex gap-3">
            <TextField label={t.ownKey.keyId} value={keyId} onChange={setKeyId} />
            <TextField label={t.ownKey.teamId} value={teamId} onChange={setTeamId} />
          </div>
          <button type="submit" className={button} disabled={busy || !keyFile.trim() || !keyId.trim() || !teamId.trim()}>
            {busy && <Loader2 size={14} className="animate-spin" aria-hidden />}
            {t.ownKey.save}
          </button>
        </form>
      )}
      {error && (
        <p role="alert" className="text-xs break-words text-red-500 dark:text-red-400">
          {error}
        </p>
      )}
    </div>
  );
}
