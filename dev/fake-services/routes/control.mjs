// Test controls over HTTP, for tests that run the services in another
// process: POST /__fake/fail {"path": "/api/token", "status": 500} makes
// matching requests fail (with "times": only that many, with "retryAfter":
// seconds in a Retry-After header, as a 429 of the web API carries); POST /__fake/hold {"prefix": "/v1/"} holds back
// every request under the prefix (GET /__fake/held lists them) until
// POST /__fake/release; POST /__fake/rotate-token revokes the developer token
// (the web API answers 401 to it; the token service issues a new one);
// POST /__fake/refuse-licences {"status": -1021} makes the licence server refuse;
// POST /__fake/reset clears every switch and state.

import { sendError, sendJson } from "../lib/respond.mjs";

/**
 * A switch route: reads the JSON body, and when `isValid` accepts it applies
 * it and answers {"ok": true}; otherwise answers 400 with the reason.
 */
function switchRoute(path, isValid, invalidText, apply) {
  return {
    method: "POST",
    path,
    async handle(req, res, ctx) {
      let rule;
      try {
        rule = JSON.parse(await ctx.readBody());
      } catch {
        return sendError(res, 400, "Body must be JSON");
      }
      if (!isValid(rule)) return sendError(res, 400, invalidText);
      apply(ctx.services, rule);
      sendJson(res, 200, { ok: true });
    },
  };
}

export const routes = [
  switchRoute(
    "/__fake/fail",
    (rule) =>
      typeof rule?.path === "string" &&
      Number.isInteger(rule?.status) &&
      rule.status >= 400 &&
      rule.status <= 599 &&
      (rule.times === undefined || (Number.isInteger(rule.times) && rule.times > 0)) &&
      (rule.retryAfter === undefined || (Number.isInteger(rule.retryAfter) && rule.retryAfter >= 0)),
    "Needs a path, a status from 400 to 599, and optionally times (above 0) and retryAfter (seconds)",
    (services, rule) => services.failRoute(rule.path, rule.status, { times: rule.times, retryAfter: rule.retryAfter }),
  ),
  switchRoute(
    "/__fake/refuse-licences",
    (rule) => Number.isInteger(rule?.status) && rule.status < 0,
    "Needs a negative licence status",
    (services, rule) => services.refuseLicences(rule.status),
  ),
  switchRoute(
    "/__fake/hold",
    (rule) => typeof rule?.prefix === "string" && rule.prefix.startsWith("/"),
    "Needs a path prefix beginning with /",
    (services, rule) => services.holdRequests(rule.prefix),
  ),
  {
    method: "GET",
    path: "/__fake/held",
    handle(req, res, ctx) {
      sendJson(res, 200, { held: ctx.services.heldRequests() });
    },
  },
  {
    method: "POST",
    path: "/__fake/release",
    handle(req, res, ctx) {
      ctx.services.release();
      sendJson(res, 200, { ok: true });
    },
  },
  {
    method: "POST",
    path: "/__fake/rotate-token",
    handle(req, res, ctx) {
      sendJson(res, 200, { token: ctx.services.rotateDeveloperToken() });
    },
  },
  {
    method: "POST",
    path: "/__fake/reset",
    handle(req, res, ctx) {
      ctx.services.reset();
      sendJson(res, 200, { ok: true });
    },
  },
];
