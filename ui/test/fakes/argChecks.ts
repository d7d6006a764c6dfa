/**
 * The host's argument checking, for the fake host: the same "Command … not
 * found" and "invalid args" texts, from the same parameter declarations.
 */

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type JsonObject = { [key: string]: Json };

/** Answers "" when the value fits, else the reason it does not. */
export type ArgCheck = (value: Json) => string;

export interface Param {
  key: string;
  check: ArgCheck;
  optional?: boolean;
}

/** Thrown by a fake command; the message is the error text the page receives. */
export class CommandError extends Error {}

export function notFoundText(name: string): string {
  return `Command ${name} not found`;
}

function invalidArgsText(key: string, command: string, reason: string): string {
  return `invalid args \`${key}\` for command \`${command}\`: ${reason}`;
}

function describe(value: Json): string {
  if (value === null) return "null";
  if (typeof value === "boolean") return `boolean \`${value}\``;
  if (typeof value === "string") return `string ${JSON.stringify(value)}`;
  if (typeof value === "number") {
    return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  }
  return Array.isArray(value) ? "sequence" : "map";
}

function isObject(value: Json): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export const arg = {
  string: (): ArgCheck => (value) =>
    typeof value === "string" ? "" : `invalid type: ${describe(value)}, expected a string`,

  boolean: (): ArgCheck => (value) =>
    typeof value === "boolean" ? "" : `invalid type: ${describe(value)}, expected a boolean`,

  number: (): ArgCheck => (value) =>
    typeof value === "number" ? "" : `invalid type: ${describe(value)}, expected a number`,

  integer:
    (min: bigint, max: bigint): ArgCheck =>
    (value) => {
      const range = `an integer between ${min} and ${max}`;
      if (typeof value !== "number" || !Number.isInteger(value)) return `invalid type: ${describe(value)}, expected ${range}`;
      return BigInt(value) < min || BigInt(value) > max ? `invalid value: ${describe(value)}, expected ${range}` : "";
    },

  arrayOf:
    (element: ArgCheck): ArgCheck =>
    (value) => {
      if (!Array.isArray(value)) return `invalid type: ${describe(value)}, expected a sequence`;
      for (let i = 0; i < value.length; i++) {
        const reason = element(value[i]);
        if (reason) return `element ${i}: ${reason}`;
      }
      return "";
    },

  /** A record: required fields must be present and not null; optional ones may be missing or null. */
  record:
    (fields: Record<string, { check: ArgCheck; optional?: boolean }>): ArgCheck =>
    (value) => {
      if (!isObject(value)) return `invalid type: ${describe(value)}, expected a map`;
      for (const [name, field] of Object.entries(fields)) {
        const given = value[name];
        if (given === undefined || given === null) {
          if (field.optional) continue;
          if (given === undefined) return `missing field \`${name}\``;
        }
        const reason = field.check(given as Json);
        if (reason) return `field \`${name}\`: ${reason}`;
      }
      return "";
    },
};

export const INT64 = { min: -(2n ** 63n), max: 2n ** 63n - 1n };
export const U32_MAX = 2n ** 32n - 1n;

/** Checks the arguments in declaration order; answers the object the command body sees. */
export function checkArgs(command: string, params: Param[], given: unknown): JsonObject {
  if (given !== null && given !== undefined && !isObject(given as Json)) {
    throw new CommandError(
      `invalid args for command \`${command}\`: expected an object of named arguments, found ${describe(given as Json)}`,
    );
  }
  const object = (given ?? {}) as JsonObject;
  const checked: JsonObject = {};
  for (const param of params) {
    const value = object[param.key];
    if (value === undefined || value === null) {
      if (param.optional) {
        checked[param.key] = null;
        continue;
      }
      if (value === undefined) {
        throw new CommandError(invalidArgsText(param.key, command, `command ${command} missing required key ${param.key}`));
      }
    }
    const reason = param.check(value);
    if (reason) throw new CommandError(invalidArgsText(param.key, command, reason));
    checked[param.key] = value;
  }
  return checked;
}
