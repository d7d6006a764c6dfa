/**
 * A host for UI tests: installs `window.__FENWA__` with the bridge's shape and
 * answers the host's and the shell's commands from memory. Tests inspect the
 * calls made, emit host events, inject failures and add their own answers.
 *
 *   const host = installFakeHost();
 *   host.emit("taskbar-media-action", "next");
 *   expect(host.callsTo("update_taskbar_playback_state")).toEqual([...]);
 */
import type { HostBridge, HostPlatform, HostSettings } from "../../foundation/bridge";
import { arg, checkArgs, CommandError, notFoundText, type Json, type JsonObject } from "./argChecks";
import { FakeLibraryStore, type FakeCommand } from "./fakeLibraryStore";
import { FakeShellStore } from "./fakeShellStore";

export interface FakeHostOptions {
  settings?: HostSettings;
  platform?: HostPlatform;
  /** The store's clock in whole seconds; defaults to the real clock (and so follows fake timers). */
  now?: () => number;
  /** The deep links the process "was started with". */
  startupDeepLinks?: string[] | null;
}

export interface FakeCall {
  name: string;
  args: JsonObject;
}

export type FakeHandler = (args: JsonObject) => unknown;

const OPENABLE_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

export class FakeHost {
  readonly library: FakeLibraryStore;
  readonly shellStore = new FakeShellStore();
  /** Every command call, in order, with its arguments as the host received them. */
  readonly calls: FakeCall[] = [];
  /** Lyrics by trimmed track id, answered by fetch_qq_lyrics. */
  readonly lyrics = new Map<string, string>();
  /** Their translations by trimmed track id, answered by fetch_lyrics_translation (null for a song with lyrics but none). */
  readonly translations = new Map<string, string>();
  readonly openedUrls: string[] = [];
  readonly window = { visible: false, minimized: false, maximized: false, closed: false, drags: 0 };
  /** The mini player window: whether it is shown, and the state the main page published last. */
  readonly miniPlayer: { shown: boolean; state: Json } = { shown: false, state: null };
  taskbar: { isPlaying: boolean; hasTrack: boolean } | null = null;
  devtoolsOpen = false;
  availableUpdate: string | null = null;
  /** Answered once by take_host_notices. */
  hostNotices: string[] = [];
  /** The user's own MusicKit key as the host would keep it (ids only), and whether its sign-in page runs. */
  ownKey: { keyId: string; teamId: string } | null = null;
  ownKeyLoginOpen = false;
  updateApplied = false;
  /** What update_release_page answers: set for a copy the package manager updates. */
  releasePage: string | null = null;
  startupDeepLinks: string[] | null;

  private readonly commands: Record<string, FakeCommand>;
  private readonly overrides = new Map<string, FakeHandler>();
  private readonly failures = new Map<string, string>();
  private readonly listenFailures = new Map<string, string>();
  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  private readonly holds = new Map<string, Promise<void>>();
  readonly bridge: HostBridge;

  constructor(options: FakeHostOptions = {}) {
    this.library = new FakeLibraryStore(options.now ?? (() => Math.floor(Date.now() / 1000)));
    this.startupDeepLinks = options.startupDeepLinks ?? null;
    this.commands = { ...this.library.commands(), ...this.shellStore.commands(), ...this.otherCommands() };
    this.bridge = Object.freeze({
      invoke: (name: string, args?: Record<string, unknown>) => this.invoke(name, args),
      listen: (event: string, handler: (payload: unknown) => void) => this.listen(event, handler),
      settings: Object.freeze({ ...options.settings }),
      platform: options.platform ?? "linux",
    });
  }

  /** The arguments of every call of one command, in order. */
  callsTo(name: string): JsonObject[] {
    return this.calls.filter((call) => call.name === name).map((call) => call.args);
  }

  /** Makes every later call of the command fail with the text (null: answer normally again). */
  failCommand(name: string, errorText: string | null): void {
    if (errorText === null) this.failures.delete(name);
    else this.failures.set(name, errorText);
  }

  /** Makes subscribing to the event fail with the text (null: succeed again). */
  failListen(event: string, errorText: string | null): void {
    if (errorText === null) this.listenFailures.delete(event);
    else this.listenFailures.set(event, errorText);
  }

  /** Answers the command with the handler instead (arguments are not checked); a throw becomes the error text. */
  handle(name: string, handler: FakeHandler): void {
    this.overrides.set(name, handler);
  }

  /**
   * Holds the answers of the command until the returned function is called;
   * the held calls are then answered as usual. Lets a test act in between.
   */
  hold(name: string): () => void {
    let release = () => {};
    this.holds.set(name, new Promise<void>((resolve) => (release = resolve)));
    return () => {
      this.holds.delete(name);
      release();
    };
  }

  /** Delivers a host event to every listener, synchronously. */
  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  private async invoke(name: string, args?: Record<string, unknown>): Promise<unknown> {
    // The bridge carries JSON: what cannot cross it (undefined, functions) does not arrive.
    const sent = JSON.parse(JSON.stringify(args ?? {})) as JsonObject;
    this.calls.push({ name, args: sent });
    await (this.holds.get(name) ?? Promise.resolve());
    const failure = this.failures.get(name);
    if (failure !== undefined) throw failure;
    try {
      const override = this.overrides.get(name);
      if (override) return clone(await override(sent));
      const command = this.commands[name];
      if (!command) throw new CommandError(notFoundText(name));
      return clone(await command.run(checkArgs(name, command.params, sent)));
    } catch (error) {
      throw error instanceof Error ? error.message : String(error);
    }
  }

  private listen(event: string, handler: (payload: unknown) => void): () => void {
    const failure = this.listenFailures.get(event);
    if (failure !== undefined) throw failure;
    const handlers = this.listeners.get(event) ?? new Set();
    this.listeners.set(event, handlers);
    const wrapped = (payload: unknown) => handler(payload);
    handlers.add(wrapped);
    return () => handlers.delete(wrapped);
  }

  private otherCommands(): Record<string, FakeCommand> {
    const none = (run: () => Json): FakeCommand => ({ params: [], run });
    // The lyrics lookup's checks and its failure for a song the service lacks.
    const lyricsCommand = (answer: (id: string) => Json): FakeCommand => ({
      params: [
        { key: "trackId", check: arg.string() },
        { key: "title", check: arg.string() },
        { key: "artist", check: arg.string() },
        { key: "duration", check: arg.number(), optional: true },
      ],
      run: ({ trackId, title }) => {
        const id = (trackId as string).trim();
        if (!id) throw new CommandError("曲目唯一标识不能为空");
        if (!(title as string).trim()) throw new CommandError("歌曲名不能为空");
        if (!this.lyrics.has(id)) throw new CommandError("所选候选曲目暂无可用同步歌词");
        return answer(id);
      },
    });
    return {
      fetch_qq_lyrics: lyricsCommand((id) => this.lyrics.get(id)!),
      fetch_lyrics_translation: lyricsCommand((id) => this.translations.get(id) ?? null),
      check_for_updates: none(() => this.availableUpdate),
      apply_update: none(() => {
        this.updateApplied = true;
        return null;
      }),
      update_release_page: none(() => this.releasePage),
      open_sound_settings: none(() => null),
      take_host_notices: none(() => this.hostNotices.splice(0)),
      toggle_devtools: none(() => {
        this.devtoolsOpen = !this.devtoolsOpen;
        return null;
      }),
      update_taskbar_playback_state: {
        params: [
          { key: "isPlaying", check: arg.boolean() },
          { key: "hasTrack", check: arg.boolean() },
        ],
        run: ({ isPlaying, hasTrack }) => {
          this.taskbar = { isPlaying: isPlaying as boolean, hasTrack: hasTrack as boolean };
          return null;
        },
      },
      ...ownKeyCommandsOf(this),
      ...miniPlayerCommandsOf(this),
      update_now_playing: {
        params: [
          { key: "trackId", check: arg.string() },
          { key: "title", check: arg.string() },
          { key: "artist", check: arg.string() },
          { key: "album", check: arg.string() },
          { key: "artworkUrl", check: arg.string() },
          { key: "duration", check: arg.number() },
          { key: "position", check: arg.number() },
          { key: "canGoNext", check: arg.boolean() },
          { key: "canGoPrevious", check: arg.boolean() },
          { key: "volume", check: arg.number() },
        ],
        run: () => null,
      },
      shell_window_show: none(() => {
        this.window.visible = true;
        this.window.minimized = false;
        return null;
      }),
      shell_window_minimize: none(() => {
        this.window.minimized = true;
        return null;
      }),
      shell_window_toggle_maximize: none(() => {
        this.window.maximized = !this.window.maximized;
        return null;
      }),
      shell_window_close: none(() => {
        this.window.closed = true;
        return null;
      }),
      shell_window_start_drag: none(() => {
        this.window.drags += 1;
        return null;
      }),
      shell_window_is_maximized: none(() => this.window.maximized),
      shell_deep_link_get_current: none(() => this.startupDeepLinks),
      shell_open_url: {
        params: [{ key: "url", check: arg.string() }],
        run: ({ url }) => {
          let scheme = "";
          try {
            scheme = new URL(url as string).protocol;
          } catch {
            // An unparsable address is refused below like any other.
          }
          if (!OPENABLE_SCHEMES.has(scheme)) throw new CommandError(`不允许打开的链接: ${url as string}`);
          this.openedUrls.push(url as string);
          return null;
        },
      },
    };
  }
}

/** The mini player's window and relay: a publication and a press reach every page as the host's events. */
function miniPlayerCommandsOf(host: FakeHost): Record<string, FakeCommand> {
  const none = (run: () => Json): FakeCommand => ({ params: [], run });
  const shown = (value: boolean) => () => {
    host.miniPlayer.shown = value;
    return null;
  };
  return {
    mini_player_open: none(shown(true)),
    mini_player_close: none(shown(false)),
    mini_player_return: none(() => {
      host.window.visible = true;
      host.window.minimized = false;
      return shown(false)();
    }),
    mini_player_publish: {
      params: [{ key: "state", check: arg.record({}) }],
      run: ({ state }) => {
        host.miniPlayer.state = state as Json;
        host.emit("mini-player-state", state);
        return null;
      },
    },
    mini_player_state: none(() => host.miniPlayer.state),
    mini_player_press: {
      params: [{ key: "action", check: arg.string() }],
      run: ({ action }) => {
        if (!["previous", "toggle-play", "next"].includes(action as string)) {
          throw new CommandError(`未知的迷你播放器操作: ${action as string}`);
        }
        host.emit("mini-player-action", action);
        return null;
      },
    },
  };
}

const APPLE_ID = /^[A-Z0-9]{10}$/;

/** The own-key commands: any key file ending in ".p8" passes for a key; ids are checked like the host's. */
function ownKeyCommandsOf(host: FakeHost): Record<string, FakeCommand> {
  const none = (run: () => Json): FakeCommand => ({ params: [], run });
  const requireKey = () => {
    if (!host.ownKey) throw new CommandError("MusicKit 密钥签名失败: no MusicKit key of your own is set");
    return host.ownKey;
  };
  return {
    musickit_key_get: none(() => clone(host.ownKey)),
    musickit_key_set: {
      params: [
        { key: "keyFile", check: arg.string() },
        { key: "keyId", check: arg.string() },
        { key: "teamId", check: arg.string() },
      ],
      run: ({ keyFile, keyId, teamId }) => {
        if (!APPLE_ID.test(keyId as string) || !APPLE_ID.test(teamId as string)) {
          throw new CommandError("无法使用这个 MusicKit 密钥: the key id must be the 10 letters and digits Apple shows with the key");
        }
        if (!(keyFile as string).endsWith(".p8")) {
          throw new CommandError(`无法使用这个 MusicKit 密钥: cannot read the key file "${keyFile as string}"`);
        }
        host.ownKey = { keyId: keyId as string, teamId: teamId as string };
        return clone(host.ownKey);
      },
    },
    musickit_key_clear: none(() => {
      host.ownKey = null;
      host.ownKeyLoginOpen = false;
      return null;
    }),
    musickit_developer_token: none(() => `own-developer-token-${requireKey().keyId}`),
    musickit_login_open: {
      params: [{ key: "lang", check: arg.string() }],
      run: ({ lang }) => {
        requireKey();
        host.ownKeyLoginOpen = true;
        return `http://127.0.0.1:49152/login?lang=${lang === "en" ? "en" : "zh-Hans"}`;
      },
    },
    musickit_login_close: none(() => {
      host.ownKeyLoginOpen = false;
      return null;
    }),
  };
}

function clone<T>(value: T): T {
  return value === undefined ? (null as T) : (JSON.parse(JSON.stringify(value)) as T);
}

/** Installs a fresh fake host as `window.__FENWA__`; the test setup removes it after each test. */
export function installFakeHost(options: FakeHostOptions = {}): FakeHost {
  const host = new FakeHost(options);
  window.__FENWA__ = host.bridge;
  return host;
}

export function uninstallFakeHost(): void {
  delete window.__FENWA__;
}
