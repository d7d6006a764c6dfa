// Helpers shared by the engine's tests.

import type { SessionStore } from "../../engine/playbackSession";
import type { Track } from "../../shared/trackTypes";

export function track(id: string, extra: Partial<Track> = {}): Track {
  return { id, catalogId: id, title: `Song ${id}`, artist: "Artist", duration: 200, ...extra };
}

export function tracks(...ids: string[]): Track[] {
  return ids.map((id) => track(id));
}

export function ids(list: readonly Track[]): string[] {
  return list.map((t) => t.id);
}

/** A deterministic random source (mulberry32). */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** An in-memory session store that records its writes. */
export function memoryStore(initial: Record<string, string> = {}): SessionStore & {
  data: Map<string, string>;
  writes: string[];
} {
  const data = new Map(Object.entries(initial));
  const writes: string[] = [];
  return {
    data,
    writes,
    async read(key) {
      return data.get(key) ?? null;
    },
    async write(key, value) {
      writes.push(value);
      data.set(key, value);
    },
  };
}
