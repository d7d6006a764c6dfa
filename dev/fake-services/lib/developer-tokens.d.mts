// Types of the developer-token helpers, for tests written in TypeScript.
import type { KeyObject } from "node:crypto";

export interface DeveloperKey {
  keyId: string;
  teamId: string;
  privateKey: KeyObject;
  publicKey: KeyObject;
}

export const MAX_VALIDITY_S: number;
export function makeDeveloperKey(keyId: string, teamId?: string): DeveloperKey;
export function writeKeyFile(key: DeveloperKey, folder: string): string;
export function signDeveloperToken(key: DeveloperKey, options?: { now?: number; validity?: number }): string;
export function checkDeveloperToken(token: string, acceptedKeys: Map<string, KeyObject>, now?: number): string | null;
export const fakeDeveloperKey: DeveloperKey;
export function fakeDeveloperToken(): string;
