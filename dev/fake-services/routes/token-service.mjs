// The maker's token service: the developer token for a client that sends the
// application key, and the sign-in page that hands a music user token back to
// the application through a fenwa: link.

import { sendError, sendHtml, sendJson } from "../lib/respond.mjs";

const texts = {
  "zh-Hans": {
    title: "登录 Fenwa",
    lead: "这是离线演示的授权页。点击下方按钮返回 Fenwa 完成登录，或复制凭据手动粘贴。",
    open: "打开 Fenwa 并登录",
    copy: "User Token",
  },
  en: {
    title: "Sign in to Fenwa",
    lead: "This is the offline demo's sign-in page. Press the button to return to Fenwa signed in, or copy the token and paste it by hand.",
    open: "Open Fenwa and sign in",
    copy: "User Token",
  },
};

function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function loginPage(lang, token) {
  const t = texts[lang] ?? texts["zh-Hans"];
  const link = `fenwa://auth?token=${encodeURIComponent(token)}`;
  return `<!doctype html>
<html lang="${lang === "en" ? "en" : "zh-CN"}">
<head><meta charset="utf-8"><title>${escapeHtml(t.title)}</title>
<style>
body{margin:0;min-height:100vh;display:grid;place-items:center;background:#0b0b10;color:#ececef;font:15px/1.6 system-ui,sans-serif}
main{max-width:440px;padding:32px;border-radius:24px;background:#12121ad1;border:1px solid #ffffff1a}
h1{margin:0 0 8px;font-size:22px;color:#fff}
a.button{display:inline-block;margin:16px 0;padding:10px 20px;border-radius:999px;color:#fff;text-decoration:none;background:linear-gradient(90deg,#ff6b88,#dd3558)}
code{display:block;padding:8px 12px;border-radius:10px;background:#ffffff1a;user-select:all;word-break:break-all}
</style></head>
<body><main>
<h1>${escapeHtml(t.title)}</h1>
<p>${escapeHtml(t.lead)}</p>
<a class="button" id="open-fenwa" href="${escapeHtml(link)}">${escapeHtml(t.open)}</a>
<p>${escapeHtml(t.copy)}</p>
<code id="user-token">${escapeHtml(token)}</code>
</main></body></html>`;
}

export const routes = [
  {
    method: "GET",
    path: "/api/token",
    handle(req, res, ctx) {
      const key = req.headers["x-fenwa-app-key"];
      if (typeof key !== "string" || !ctx.options.appKeyPattern.test(key)) {
        return sendError(res, 401, "Missing or unknown application key");
      }
      sendJson(res, 200, { token: ctx.options.developerToken });
    },
  },
  {
    method: "GET",
    path: "/login",
    handle(req, res, ctx) {
      sendHtml(res, 200, loginPage(ctx.query.get("lang") ?? "zh-Hans", ctx.options.musicUserToken));
    },
  },
];
