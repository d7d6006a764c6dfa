// Opens a cached 5,000-song playlist and a cached 50-song playlist in the
// playlist view, alternately, and measures from the click to the first frame
// that shows the list, counting the row elements rendered. Run by
// bench/run-playlist-open.mjs in Chromium; results land on window.__benchResult.
import { useSyncExternalStore } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "../src/index.css";
import { startLibrarySync } from "../app/librarySync";
import { apiGetCachedPlaylistDetails } from "../data/playlistCache";
import { SongListsProvider } from "../data/songLists";
import type { TrackRecord } from "../foundation/records";
import { installFakeHost } from "../test/fakes/fakeHost";
import { PlaylistDetailView } from "../views/detail/PlaylistDetailView";

const SIZES = [50, 5000] as const;
const ROUNDS = 7;

interface Figures {
  size: number;
  ms: number[];
  rows: number;
}

declare global {
  interface Window {
    __benchResult?: Figures[] | { error: string };
  }
}

const host = installFakeHost();
// The favourite and blocked songs the list's rows show, as the application wires them.
const songLists = startLibrarySync();

async function seed(size: number): Promise<string> {
  const id = `p.bench-${size}`;
  const tracks: TrackRecord[] = Array.from({ length: size }, (_, i) => ({
    id: String(2_000_000_000 + size * 10_000 + i),
    title: `Song ${i + 1}`,
    artist_name: "Bench Artist",
    artwork_url: null,
    duration_ms: 180_000,
    raw_json: null,
    updated_at: 0,
  }));
  await host.bridge.invoke("db_save_tracks", { tracks });
  await host.bridge.invoke("db_save_playlists", {
    playlists: [
      {
        id,
        name: `Bench ${size}`,
        track_ids: JSON.stringify(tracks.map((t) => t.id)),
        track_count: size,
        updated_at: 0,
      },
    ],
  });
  return id;
}

// The playlist shown, as a tiny external store so the bench can switch it synchronously.
let selected: string | null = null;
const listeners = new Set<() => void>();
const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};
const select = (id: string | null) =>
  flushSync(() => {
    selected = id;
    listeners.forEach((listener) => listener());
  });

function Bench() {
  const id = useSyncExternalStore(subscribe, () => selected);
  if (!id) return null;
  return (
    <SongListsProvider value={songLists}>
      <div style={{ height: "100vh" }}>
        <PlaylistDetailView
          playlistId={id}
          isLibrary
          onBack={() => {}}
          onPlayPlaylist={() => {}}
          onPlayAlbum={() => {}}
          fetchDetails={() => Promise.reject(new Error("the bench reads the cache only"))}
          getCachedPlaylist={apiGetCachedPlaylistDetails}
          currentTrackId={null}
          isPlaying={false}
        />
      </div>
    </SongListsProvider>
  );
}

const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Resolves at the first frame in which the list shows rows. */
function listShown(): Promise<number> {
  return new Promise((resolve) => {
    const check = () => {
      const rows = document.querySelectorAll('[data-testid="track-row"]').length;
      if (rows > 0) resolve(rows);
      else requestAnimationFrame(check);
    };
    check();
  });
}

async function run(): Promise<Figures[]> {
  const ids = new Map<number, string>();
  for (const size of SIZES) ids.set(size, await seed(size));
  const figures = new Map<number, Figures>(SIZES.map((size) => [size, { size, ms: [], rows: 0 }]));
  // One untimed warm-up of each, then alternate so both see the same conditions.
  for (let round = -1; round < ROUNDS; round++) {
    for (const size of SIZES) {
      select(null);
      await frame();
      const start = performance.now();
      select(ids.get(size)!);
      const rows = await listShown();
      await frame();
      const elapsed = performance.now() - start;
      if (round < 0) continue;
      const entry = figures.get(size)!;
      entry.ms.push(elapsed);
      entry.rows = Math.max(entry.rows, rows);
    }
  }
  return [...figures.values()];
}

createRoot(document.getElementById("root")!).render(<Bench />);
await frame();
run().then(
  (result) => (window.__benchResult = result),
  (error: unknown) => (window.__benchResult = { error: String(error) }),
);
