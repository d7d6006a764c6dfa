// The signed-in account's storefront. Tests change it through
// `state.storefront` to simulate an account that moved country.

import { requireUserToken } from "../lib/auth.mjs";
import { sendJson } from "../lib/respond.mjs";

export const routes = [
  {
    method: "GET",
    path: "/v1/me/storefront",
    handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const id = ctx.state.storefront ?? ctx.options.storefront;
      sendJson(res, 200, {
        data: [
          {
            id,
            type: "storefronts",
            href: `/v1/storefronts/${id}`,
            attributes: { name: id.toUpperCase(), defaultLanguageTag: "en-US", supportedLanguageTags: ["en-US", "zh-Hans-CN"] },
          },
        ],
      });
    },
  },
];
