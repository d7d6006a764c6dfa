// The signed-in account's storefront, and a storefront by its id (which needs
// the developer token only). Tests change the account's through
// `state.storefront` to simulate an account that moved country.

import { requireDeveloperToken, requireUserToken } from "../lib/auth.mjs";
import { sendJson } from "../lib/respond.mjs";

function storefrontResource(id) {
  return {
    id,
    type: "storefronts",
    href: `/v1/storefronts/${id}`,
    attributes: { name: id.toUpperCase(), defaultLanguageTag: "en-US", supportedLanguageTags: ["en-US", "zh-Hans-CN"] },
  };
}

export const routes = [
  {
    method: "GET",
    path: "/v1/storefronts/:id",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      sendJson(res, 200, { data: [storefrontResource(ctx.params.id.toLowerCase())] });
    },
  },
  {
    method: "GET",
    path: "/v1/me/storefront",
    handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const id = ctx.state.storefront ?? ctx.options.storefront;
      sendJson(res, 200, { data: [storefrontResource(id)] });
    },
  },
];
