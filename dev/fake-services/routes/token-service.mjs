// A token route for the UI's unit tests, which run without the host build:
// GET /api/token answers a developer token signed with the services' own key
// to a client that sends an application key of the right form. The demo and
// the end-to-end tests use the real fenwa-token-service instead (and its
// sign-in page).

import { fakeDeveloperToken } from "../lib/developer-tokens.mjs";
import { sendError, sendJson } from "../lib/respond.mjs";

export const routes = [
  {
    method: "GET",
    path: "/api/token",
    handle(req, res, ctx) {
      const key = req.headers["x-fenwa-app-key"];
      if (typeof key !== "string" || !ctx.options.appKeyPattern.test(key)) {
        return sendError(res, 403, "Missing or unknown application key");
      }
      sendJson(res, 200, { token: ctx.options.developerToken ?? fakeDeveloperToken() });
    },
  },
];
