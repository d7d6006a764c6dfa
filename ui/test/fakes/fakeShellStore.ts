/**
 * The shell's key-value store (shell_store_*) over in-memory files. Credential
 * values are held protected in the file text and handed back in plain text, as
 * the shell does; a plain value left in a file is read as it stands.
 */
import { isCredentialKey } from "../../foundation/preferenceKeys";
import { arg, CommandError, type Json, type JsonObject } from "./argChecks";
import type { FakeCommand } from "./fakeLibraryStore";

const PROTECTED_PREFIX = "fenwa-protected:";

function protect(value: Json): Json {
  if (typeof value !== "string") return value;
  const bytes = new TextEncoder().encode(value);
  return PROTECTED_PREFIX + btoa(String.fromCharCode(...bytes));
}

function unprotect(value: Json): Json {
  if (typeof value !== "string" || !value.startsWith(PROTECTED_PREFIX)) return value;
  const binary = atob(value.slice(PROTECTED_PREFIX.length));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

export class FakeShellStore {
  /** The files as written to disk: path to JSON text. */
  readonly files = new Map<string, string>();
  private readonly loaded = new Map<string, JsonObject>();

  commands(): Record<string, FakeCommand> {
    const path = { key: "path", check: arg.string() };
    const key = { key: "key", check: arg.string() };
    return {
      shell_store_load: {
        params: [path],
        run: ({ path: p }) => {
          this.load(p as string);
          return null;
        },
      },
      shell_store_entries: {
        params: [path],
        run: ({ path: p }) =>
          Object.entries(this.store(p as string)).map(([k, v]) => [k, isCredentialKey(k) ? unprotect(v) : v]),
      },
      shell_store_set: {
        params: [path, key, { key: "value", check: () => "" }],
        run: ({ path: p, key: k, value }) => {
          this.store(p as string)[k as string] = isCredentialKey(k as string) ? protect(value) : value;
          return null;
        },
      },
      shell_store_delete: {
        params: [path, key],
        run: ({ path: p, key: k }) => {
          delete this.store(p as string)[k as string];
          return null;
        },
      },
      shell_store_save: {
        params: [path],
        run: ({ path: p }) => {
          this.files.set(p as string, JSON.stringify(this.store(p as string), null, 2));
          return null;
        },
      },
    };
  }

  /** The file's content as an object, parsed from its text. */
  fileContent(path: string): JsonObject {
    const text = this.files.get(path);
    return text === undefined ? {} : (JSON.parse(text) as JsonObject);
  }

  private load(path: string): void {
    let content: JsonObject;
    try {
      content = this.fileContent(path);
    } catch (error) {
      throw new CommandError(`读取存储文件失败: ${(error as Error).message}`);
    }
    this.loaded.set(path, content);
  }

  private store(path: string): JsonObject {
    const store = this.loaded.get(path);
    if (!store) throw new CommandError(`存储文件尚未加载: ${path}`);
    return store;
  }
}
