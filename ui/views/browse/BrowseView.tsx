import { useEffect, useEffectEvent, useState } from "react";
import type { DualFlagships } from "../../data/catalogTypes";
import type { Station } from "../../shared/trackTypes";
import { useLocale } from "../../foundation/i18n/useLocale";
import { cardGrid, LoadFailed, SectionHeading, ViewScroll } from "../common/layout";
import { errorText } from "../common/errorText";
import { MediaCard } from "../common/MediaCard";
import { Spinner } from "../common/Spinner";

export interface BrowseViewProps {
  storefrontId: string;
  onPlayStation: (station: Station) => void;
  onPlayPlaylist: (playlistId: string, isLibrary: boolean, startIndex: number) => void;
  fetchDualFlagships: () => Promise<DualFlagships>;
  fetchPersonalStations?: () => Promise<Station[]>;
  onSelectPlaylist: (playlistId: string, isLibrary: boolean) => void;
}

interface Settled {
  /** The load these results belong to. */
  key: string;
  error: string | null;
}

/** "Made for You" stations and the two featured playlists of the user's storefront. */
export function BrowseView(props: BrowseViewProps) {
  const { storefrontId, fetchDualFlagships, fetchPersonalStations } = props;
  const { t } = useLocale();
  const [attempt, setAttempt] = useState(0);
  const [flagships, setFlagships] = useState<DualFlagships | null>(null);
  const [stations, setStations] = useState<Station[]>([]);
  const [settled, setSettled] = useState<Settled>({ key: "", error: null });
  const key = `${storefrontId}#${attempt}`;

  const load = useEffectEvent((forKey: string, isLive: () => boolean) => {
    Promise.all([fetchDualFlagships(), fetchPersonalStations ? fetchPersonalStations() : Promise.resolve([])])
      .then(([featured, found]) => {
        if (!isLive()) return;
        setFlagships(featured);
        setStations(found);
        setSettled({ key: forKey, error: null });
      })
      .catch((error: unknown) => {
        console.error("[BrowseView loadAllData error]", error);
        if (isLive()) setSettled({ key: forKey, error: errorText(error) });
      });
  });

  // Loads when the view mounts, on a storefront change and on a retry.
  useEffect(() => {
    let live = true;
    load(key, () => live);
    return () => {
      live = false;
    };
  }, [key]);

  const loading = settled.key !== key;
  const error = loading ? null : settled.error;
  const featured = flagships ? [flagships.todayHits, flagships.todayBest] : [];

  return (
    <ViewScroll testId="browse-view">
      {stations.length > 0 && (
        <section className="mb-10">
          <SectionHeading>{t.browse.personalRecommendations}</SectionHeading>
          <div className={cardGrid}>
            {stations.map((station) => (
              <MediaCard
                key={station.id}
                title={station.name}
                artworkUrl={station.artworkUrl}
                onClick={() => props.onPlayStation(station)}
                onPlay={() => props.onPlayStation(station)}
                playTitle={t.browse.playStation}
              />
            ))}
          </div>
        </section>
      )}

      <section>
        <SectionHeading>{t.browse.officialCurations}</SectionHeading>
        {loading && featured.length === 0 ? (
          <Spinner text={t.browse.syncingCurations} />
        ) : error && featured.length === 0 ? (
          <LoadFailed message={`${t.browse.fetchFailed}: ${error}`} onRetry={() => setAttempt((n) => n + 1)} />
        ) : (
          <div className={cardGrid}>
            {featured.map((playlist) => (
              <MediaCard
                key={playlist.id}
                title={playlist.name}
                artworkUrl={playlist.artworkUrl}
                onClick={() => props.onSelectPlaylist(playlist.id, false)}
                onPlay={() => props.onPlayPlaylist(playlist.id, false, 0)}
                playTitle={t.browse.playPlaylist}
                collection={{ kind: "playlist", id: playlist.id, name: playlist.name, isLibrary: false }}
              />
            ))}
          </div>
        )}
      </section>
    </ViewScroll>
  );
}
