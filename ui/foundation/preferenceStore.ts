/**
 * The UI's one key-value store of preferences and credentials. Reads are
 * answered from memory; every value is mirrored into local storage (except
 * credentials) and persisted in the shell's store file `app_store.json`.
 * Outside the shell the store keeps values in local storage alone.
 */
import { invoke, isInsideShell } from "./bridge";
import { isCredentialKey } from "./preferenceKeys";

export type PreferenceValue = string | number | boolean | null | PreferenceValue[] | { [key: string]: PreferenceValue };

export const STORE_FILE = "app_store.json";
/** Window event sent on every change, and once when the shell store has loaded. */
export const STORE_CHANGE_EVENT = `kv_${STORE_FILE}_change`;

function browserStorage(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

function parseStored(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function storedText(value: unknown): string {
  return typeof value === "string" ? value : JSON.stringify(value);
}

/** Local storage with every failure (missing, disabled, quota) swallowed. */
const mirror = {
  keys(): string[] {
    try {
      const storage = browserStorage();
      if (!storage) return [];
      return Array.from({ length: storage.length }, (_, i) => storage.key(i)).filter((k): k is string => k !== null);
    } catch {
      return [];
    }
  },
  read(key: string): string | null {
    try {
      return browserStorage()?.getItem(key) ?? null;
    } catch {
      return null;
    }
  },
  write(key: string, value: unknown): void {
    try {
      browserStorage()?.setItem(key, storedText(value));
    } catch {
      // The memory cache and the store file still hold the value.
    }
  },
  remove(key: string): void {
    try {
      browserStorage()?.removeItem(key);
    } catch {
      // Nothing else to do.
    }
  },
};

/** The shell's key-value store commands for the one store file. */
const shellStore = {
  load: () => invoke<null>("shell_store_load", { path: STORE_FILE }),
  entries: () => invoke<[string, unknown][]>("shell_store_entries", { path: STORE_FILE }),
  set: (key: string, value: unknown) => invoke<null>("shell_store_set", { path: STORE_FILE, key, value }),
  delete: (key: string) => invoke<null>("shell_store_delete", { path: STORE_FILE, key }),
  save: () => invoke<null>("shell_store_save", { path: STORE_FILE }),
};

export class PreferenceStore {
  private memory = new Map<string, unknown>();
  private ready = false;
  private readyPromise: Promise<void> = Promise.resolve();
  private inShell = false;

  /**
   * Reads local storage and, inside the shell, the store file into memory,
   * replacing what memory held. Runs once at script start.
   */
  load(): Promise<void> {
    this.memory = new Map();
    this.ready = false;
    this.inShell = isInsideShell();
    const leftovers = this.loadFromLocalStorage();
    if (!this.inShell) {
      this.ready = true;
      this.readyPromise = Promise.resolve();
    } else {
      this.readyPromise = this.loadFromShell(leftovers).finally(() => {
        this.ready = true;
        this.notify();
      });
    }
    return this.readyPromise;
  }

  isReady(): boolean {
    return this.ready;
  }

  whenReady(): Promise<void> {
    return this.readyPromise;
  }

  get<T = unknown>(key: string, fallback?: T): T | null {
    if (this.memory.has(key)) {
      const value = this.memory.get(key);
      return (value ?? fallback ?? null) as T | null;
    }
    const text = mirror.read(key);
    if (text !== null) {
      const value = parseStored(text);
      this.memory.set(key, value);
      return value as T;
    }
    return fallback ?? null;
  }

  async getAsync<T = unknown>(key: string, fallback?: T): Promise<T | null> {
    await this.readyPromise;
    return this.get(key, fallback);
  }

  async set(key: string, value: unknown): Promise<void> {
    this.memory.set(key, value);
    this.notify();
    if (!isCredentialKey(key)) mirror.write(key, value);
    if (!this.inShell) return;
    await shellStore.set(key, value);
    await shellStore.save();
  }

  async remove(key: string): Promise<void> {
    this.memory.delete(key);
    // Out of local storage before listeners run: `get` would otherwise find the old value there.
    mirror.remove(key);
    this.notify();
    if (!this.inShell) return;
    await shellStore.delete(key);
    await shellStore.save();
  }

  /**
   * Follows the changes another page of the app (another window's) makes to
   * the local storage mirror: the memory copy of the changed key is dropped,
   * so the next read takes the new value, and the listeners are told. Returns
   * the function that stops it.
   */
  followOtherPages(): () => void {
    const onStorage = (event: StorageEvent) => {
      if (event.key === null) this.memory.clear();
      else this.memory.delete(event.key);
      this.notify();
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }

  /** Runs the listener on every change notification; returns the unsubscribe function. */
  subscribe(listener: () => void): () => void {
    window.addEventListener(STORE_CHANGE_EVENT, listener);
    return () => window.removeEventListener(STORE_CHANGE_EVENT, listener);
  }

  private notify(): void {
    window.dispatchEvent(new Event(STORE_CHANGE_EVENT));
  }

  /** Copies local storage into memory; answers the credential keys found there (and moves them out). */
  private loadFromLocalStorage(): Set<string> {
    const credentials = new Set<string>();
    for (const key of mirror.keys()) {
      const text = mirror.read(key);
      if (text === null) continue;
      this.memory.set(key, parseStored(text));
      if (isCredentialKey(key)) {
        credentials.add(key);
        mirror.remove(key);
      }
    }
    return credentials;
  }

  private async loadFromShell(localCredentials: Set<string>): Promise<void> {
    let entries: [string, unknown][];
    try {
      await shellStore.load();
      entries = await shellStore.entries();
    } catch (error) {
      console.warn("[PreferenceStore load error]", error);
      return;
    }
    const credentials = new Set(localCredentials);
    for (const [key, value] of entries) {
      this.memory.set(key, value);
      if (isCredentialKey(key)) credentials.add(key);
      else mirror.write(key, value);
    }
    await this.protectCredentials(credentials);
  }

  /**
   * Writes credentials back through the shell, which protects them on their
   * way to the file. The shell hands every credential back in plain text, so a
   * leftover written readably by an earlier version cannot be told apart from a
   * protected one: each credential held is written back, which protects both.
   */
  private async protectCredentials(keys: Set<string>): Promise<void> {
    const present = [...keys].filter((key) => typeof this.memory.get(key) === "string" && this.memory.get(key) !== "");
    if (present.length === 0) return;
    try {
      for (const key of present) await shellStore.set(key, this.memory.get(key));
      await shellStore.save();
    } catch (error) {
      console.warn("[PreferenceStore protect credentials error]", error);
    }
  }
}

/** The UI's one preference store. `src/main.tsx` starts its loading before the first render. */
export const preferenceStore = new PreferenceStore();
