import { useEffect, useState } from "react";
import { History } from "lucide-react";
import { useSongBlacklist, useSongLike } from "../../data/songLists";
import { dbGetHistory } from "../../foundation/db";
import { useLocale } from "../../foundation/i18n/useLocale";
import type { PlayHistoryRecord } from "../../foundation/records";
import { countText } from "../common/countText";
import { EmptyState, ViewScroll, ViewTitle } from "../common/layout";
import { SongRow } from "../common/SongRow";
import { formatRelativeTime } from "./formatRelativeTime";

export const HISTORY_LIMIT = 50;

export interface HistoryViewProps {
  onPlaySong: (songId: string) => void;
  currentTrackId: string | null;
  isActive?: boolean;
}

/** The latest plays from the local store, newest first; a click plays the song again. */
export function HistoryView({ onPlaySong, currentTrackId, isActive = true }: HistoryViewProps) {
  const { language, t } = useLocale();
  const likes = useSongLike();
  const blocks = useSongBlacklist();
  const [entries, setEntries] = useState<PlayHistoryRecord[]>([]);

  // Read again each time the tab becomes active and on every track change while it is.
  useEffect(() => {
    if (!isActive) return;
    let live = true;
    dbGetHistory(HISTORY_LIMIT)
      .then((rows) => {
        if (live) setEntries(rows);
      })
      .catch((error: unknown) => console.warn("[HistoryView dbGetHistory error]", error));
    return () => {
      live = false;
    };
  }, [isActive, currentTrackId]);

  // The current song may have been played before: only its latest play is shown as playing.
  const currentEntryId = currentTrackId === null ? undefined : entries.find((entry) => entry.track_id === currentTrackId)?.id;

  return (
    <ViewScroll testId="history-view">
      <ViewTitle
        icon={<History className="size-5" />}
        title={t.history.title}
        subtitle={countText(t.history.recentPrefix, entries.length, t.history.recentSuffix)}
      />
      {entries.length === 0 ? (
        <EmptyState icon={<History className="size-10" />} title={t.history.empty} description={t.history.emptyDesc} />
      ) : (
        <div className="space-y-0.5">
          {entries.map((entry) => (
            <SongRow
              key={entry.id}
              song={{
                id: entry.track_id,
                title: entry.track_title,
                artist: entry.artist_name,
                artworkUrl: entry.artwork_url,
              }}
              rightText={formatRelativeTime(entry.played_at, language)}
              isCurrent={entry.id === currentEntryId}
              likes={likes}
              blocks={blocks}
              onClick={() => onPlaySong(entry.track_id)}
            />
          ))}
        </div>
      )}
    </ViewScroll>
  );
}
