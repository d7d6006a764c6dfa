// Test controls over HTTP, for tests that run the services in another
// process: POST /__fake/fail {"path": "/api/token", "status": 500} makes
// matching requests fail; POST /__fake/hold {"prefix": "/v1/"} holds back
// every request under the prefix (GET /__fake/held lists them) until
// POST /__fake/release; POST /__fake/reset clears every switch and state.

import { sendError, sendJson } from "../lib/respond.mjs";

export const routes = [
  {
    method: "POST",
    path: "/__fake/fail",
    async handle(req, res, ctx) {
      let rule;
      try {
        rule = JSON.parse(await ctx.readBody());
      } catch {
        return sendError(res, 400, "Body must be JSON");
      }
      if (typeof rule?.path !== "string" || !Number.isInteger(rule?.status) || rule.status < 400 || rule.status > 599) {
        return sendError(res, 400, "Needs a path and a status from 400 to 599");
      }
      ctx.services.failRoute(rule.path, rule.status);
      sendJson(res, 200, { ok: true });
    },
  },
  {
    method: "POST",
    path: "/__fake/hold",
    async handle(req, res, ctx) {
      let rule;
      try {
        rule = JSON.parse(await ctx.readBody());
      } catch {
        return sendError(res, 400, "Body must be JSON");
      }
      if (typeof rule?.prefix !== "string" || !rule.prefix.startsWith("/")) {
        return sendError(res, 400, "Needs a path prefix beginning with /");
      }
      ctx.services.holdRequests(rule.prefix);
      sendJson(res, 200, { ok: true });
    },
  },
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
    path: "/__fake/reset",
    handle(req, res, ctx) {
      ctx.services.reset();
      sendJson(res, 200, { ok: true });
    },
  },
];
