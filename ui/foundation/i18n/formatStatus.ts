import { zhHans } from "./zhHans";

export type StatusKey = keyof typeof zhHans.status;

/** What the status line shows: a plain text, or a `status` key with named parameters. */
export type StatusDescriptor = string | { key: StatusKey | (string & {}); params?: Record<string, unknown> };

const PLACEHOLDER = /\{(\w+)\}/g;

/** Renders a status descriptor with the given `status` table (Simplified Chinese when none is given). */
export function formatStatus(descriptor: StatusDescriptor, table: Record<string, string> = zhHans.status): string {
  if (typeof descriptor === "string") return descriptor;
  const text = Object.prototype.hasOwnProperty.call(table, descriptor.key) ? table[descriptor.key] : descriptor.key;
  const { params } = descriptor;
  if (!params) return text;
  return text.replace(PLACEHOLDER, (_, name: string) => {
    const value = params[name];
    return value === null || value === undefined ? "" : String(value);
  });
}
