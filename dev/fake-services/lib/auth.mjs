// Token checks of the fake web API, as Apple's answers them: 401 for a
// missing, badly signed, unknown-key or expired developer token, 403 for a
// missing or wrong user token.

import { checkDeveloperToken } from "./developer-tokens.mjs";
import { sendError } from "./respond.mjs";

/** True when the request carries a developer token signed by an accepted key; else answers 401. */
export function requireDeveloperToken(req, res, ctx) {
  const authorization = req.headers.authorization ?? "";
  const refused = authorization.startsWith("Bearer ")
    ? checkDeveloperToken(authorization.slice(7), ctx.services.acceptedKeys)
    : "no developer token";
  if (refused === null) return true;
  sendError(res, 401, `Unauthorized: ${refused}`);
  return false;
}

/** True when both tokens are right; else answers 401 or 403. */
export function requireUserToken(req, res, ctx) {
  if (!requireDeveloperToken(req, res, ctx)) return false;
  if (req.headers["music-user-token"] === ctx.options.musicUserToken) return true;
  sendError(res, 403, "Forbidden");
  return false;
}
