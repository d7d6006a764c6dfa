// Developer tokens as Apple issues and checks them: JWTs signed with ES256 by
// a MusicKit key (EC P-256), header `alg` ES256 and `kid` the key id, claims
// `iss` (team id), `iat` and `exp` (at most 15,777,000 s after `iat`).
// The fake services make their own key when they load, so the unit tests can
// sign tokens they accept; test keys for fenwa-token-service or for "my own
// key" are written as .p8 files readable by their owner only.

import { generateKeyPairSync, sign, verify } from "node:crypto";
import { writeFileSync } from "node:fs";
import path from "node:path";

export const MAX_VALIDITY_S = 15_777_000;

const base64url = (data) => Buffer.from(data).toString("base64url");

/** A new MusicKit-style key: { keyId, teamId, privateKey, publicKey } (key objects). */
export function makeDeveloperKey(keyId, teamId = "FAKETEAM01") {
  const { privateKey, publicKey } = generateKeyPairSync("ec", { namedCurve: "P-256" });
  return { keyId, teamId, privateKey, publicKey };
}

/** Writes the key's private half as a PKCS#8 .p8 file (mode 0600) in `folder`; answers its path. */
export function writeKeyFile(key, folder) {
  const file = path.join(folder, `AuthKey_${key.keyId}.p8`);
  writeFileSync(file, key.privateKey.export({ type: "pkcs8", format: "pem" }), { mode: 0o600 });
  return file;
}

/** A developer token signed with `key`, issued `now` (seconds) and valid `validity` seconds. */
export function signDeveloperToken(key, { now = Math.floor(Date.now() / 1000), validity = 3600 } = {}) {
  const input = `${base64url(JSON.stringify({ alg: "ES256", kid: key.keyId }))}.${base64url(
    JSON.stringify({ iss: key.teamId, iat: now, exp: now + validity }),
  )}`;
  const signature = sign("sha256", Buffer.from(input), { key: key.privateKey, dsaEncoding: "ieee-p1363" });
  return `${input}.${signature.toString("base64url")}`;
}

/**
 * Checks a developer token against the accepted keys (a Map from key id to
 * public key object); answers null when it is good, else why it is not.
 */
export function checkDeveloperToken(token, acceptedKeys, now = Math.floor(Date.now() / 1000)) {
  const parts = typeof token === "string" ? token.split(".") : [];
  if (parts.length !== 3) return "not a JWT";
  let header;
  let claims;
  try {
    header = JSON.parse(Buffer.from(parts[0], "base64url").toString("utf8"));
    claims = JSON.parse(Buffer.from(parts[1], "base64url").toString("utf8"));
  } catch {
    return "not a JWT";
  }
  if (header?.alg !== "ES256") return "not signed with ES256";
  const publicKey = acceptedKeys.get(header.kid);
  if (!publicKey) return `unknown key id ${header.kid}`;
  const signature = Buffer.from(parts[2], "base64url");
  const signed = verify("sha256", Buffer.from(`${parts[0]}.${parts[1]}`), { key: publicKey, dsaEncoding: "ieee-p1363" }, signature);
  if (!signed) return "bad signature";
  const { iss, iat, exp } = claims ?? {};
  if (typeof iss !== "string" || iss === "" || !Number.isInteger(iat) || !Number.isInteger(exp)) return "claims missing";
  if (exp <= now) return "expired";
  if (iat > now + 60) return "issued in the future";
  if (exp - iat > MAX_VALIDITY_S) return "valid for too long";
  return null;
}

/** The fake services' own key, made once per process. */
export const fakeDeveloperKey = makeDeveloperKey("FAKEKEY001");

/** A developer token the fake services accept, for unit tests that call the web API directly. */
export function fakeDeveloperToken() {
  return signDeveloperToken(fakeDeveloperKey);
}
