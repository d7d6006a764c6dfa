import { ListMusic, Loader2, Plus, X } from "lucide-react";
import { useEffect, useId, useState, type FormEvent } from "react";
import type { PlaylistSummary } from "../../data/catalogTypes";
import { useLocale } from "../../foundation/i18n/useLocale";
import { Artwork } from "./Artwork";

export interface PlaylistDialogProps {
  /** The playlists songs can be added to (editable ones). */
  playlists: PlaylistSummary[];
  /** Opens on the name of a new playlist (no songs to add, or "New Playlist…" chosen). */
  startWithNew: boolean;
  /** Both resolve once the service has taken the change; a rejection keeps the dialog open. */
  onCreate: (name: string) => Promise<void>;
  onAdd: (playlist: PlaylistSummary) => Promise<void>;
  onClose: () => void;
}

/**
 * Add to Playlist… (the user's playlists, then "New Playlist…") and New
 * Playlist… (a name). While the service works, nothing can be chosen twice.
 */
export function PlaylistDialog({ playlists, startWithNew, onCreate, onAdd, onClose }: PlaylistDialogProps) {
  const { t } = useLocale();
  const titleId = useId();
  const [naming, setNaming] = useState(startWithNew);
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);

  // Escape is the dialog's alone (taken before the layout's keys, which would close the queue or the lyrics too).
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      if (!busy) onClose();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [busy, onClose]);

  const run = (work: () => Promise<void>) => {
    setBusy(true);
    work().catch(() => setBusy(false));
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim()) run(() => onCreate(name.trim()));
  };

  return (
    <div
      className="fixed inset-0 z-[950] flex items-center justify-center bg-black/40 font-sans"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !busy) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-busy={busy}
        className="relative w-[380px] max-w-[calc(100vw-32px)] rounded-2xl border border-divider bg-modal p-5 text-fg shadow-2xl"
      >
        <button
          type="button"
          title={t.common.cancel}
          aria-label={t.common.cancel}
          disabled={busy}
          onClick={onClose}
          className="absolute top-3 right-3 rounded-md p-1 text-fg-muted hover:text-fg"
        >
          <X className="size-4" aria-hidden="true" />
        </button>
        <h2 id={titleId} className="pr-6 text-base font-semibold">
          {naming ? t.playlistEdit.newPlaylistTitle : t.playlistEdit.chooseTitle}
        </h2>
        {naming ? (
          <form onSubmit={submit} className="mt-4">
            <label className="block text-xs font-semibold text-fg-muted">
              {t.playlistEdit.nameLabel}
              <input
                autoFocus
                value={name}
                maxLength={100}
                disabled={busy}
                placeholder={t.playlistEdit.namePlaceholder}
                onChange={(event) => setName(event.target.value)}
                className="mt-1.5 block w-full rounded-lg border border-divider bg-input px-3 py-2 text-sm text-fg outline-none focus:border-brand-border"
              />
            </label>
            <div className="mt-5 flex justify-end gap-2">
              <button type="button" disabled={busy} onClick={onClose} className="rounded-lg bg-input px-4 py-1.5 text-sm font-semibold text-fg hover:opacity-80">
                {t.common.cancel}
              </button>
              <button
                type="submit"
                disabled={busy || !name.trim()}
                className="bg-brand-gradient inline-flex items-center gap-2 rounded-lg px-4 py-1.5 text-sm font-semibold text-white hover:opacity-90 disabled:opacity-50"
              >
                {busy && <Loader2 className="size-4 animate-spin" aria-hidden="true" />}
                {t.playlistEdit.create}
              </button>
            </div>
          </form>
        ) : (
          <ul className="mt-4 max-h-80 space-y-0.5 overflow-y-auto">
            <li>
              <button
                type="button"
                autoFocus
                disabled={busy}
                onClick={() => setNaming(true)}
                className="flex w-full items-center gap-3 rounded-xl px-2 py-2 text-left text-sm font-semibold text-brand hover:bg-row-hover"
              >
                <span className="flex size-10 items-center justify-center rounded-md bg-brand-soft">
                  <Plus className="size-5" aria-hidden="true" />
                </span>
                {t.playlistEdit.newPlaylist}
              </button>
            </li>
            {playlists.map((playlist) => (
              <li key={playlist.id}>
                <button
                  type="button"
                  disabled={busy}
                  onClick={() => run(() => onAdd(playlist))}
                  className="flex w-full items-center gap-3 rounded-xl px-2 py-2 text-left text-sm hover:bg-row-hover disabled:opacity-60"
                >
                  <Artwork url={playlist.artworkUrl} size={40} className="size-10 shrink-0 rounded-md" />
                  <span className="min-w-0 flex-1 truncate">{playlist.name}</span>
                </button>
              </li>
            ))}
            {playlists.length === 0 && (
              <li className="flex items-center gap-2 px-2 py-3 text-sm text-fg-muted">
                <ListMusic className="size-4" aria-hidden="true" />
                {t.playlistEdit.noEditable}
              </li>
            )}
          </ul>
        )}
      </div>
    </div>
  );
}
