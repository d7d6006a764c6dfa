// Token checks of the fake web API, as Apple's answers them: 401 for a
// missing or wrong developer token, 403 for a missing or wrong user token.

import { sendError } from "./respond.mjs";

/** True when the request carries the issued developer token; else answers 401. */
export function requireDeveloperToken(req, res, ctx) {
  if (req.headers.authorization === `Bearer ${ctx.options.developerToken}`) return true;
  sendError(res, 401, "Unauthorized");
  return false;
}

/** True when both tokens are right; else answers 401 or 403. */
export function requireUserToken(req, res, ctx) {
  if (!requireDeveloperToken(req, res, ctx)) return false;
  if (req.headers["music-user-token"] === ctx.options.musicUserToken) return true;
  sendError(res, 403, "Forbidden");
  return false;
}
