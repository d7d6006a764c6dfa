// Route table of the fake services: every module listed in ../routes/index.mjs
// exports `routes`, a list of { method, path, handle(req, res, ctx) }. A path
// is literal text with ":name" placeholders, each matching one path segment
// (or the part of it before a literal suffix, as in "/songs/:id.wav").

import { routeModules } from "../routes/index.mjs";

export function compilePattern(pattern) {
  const names = [];
  const source = pattern
    .split(/(:[A-Za-z_][A-Za-z0-9_]*)/)
    .map((piece) => {
      if (piece.startsWith(":")) {
        names.push(piece.slice(1));
        return "([^/]+?)";
      }
      return piece.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    })
    .join("");
  const regex = new RegExp(`^${source}$`);
  return (pathname) => {
    const match = regex.exec(pathname);
    if (!match) return null;
    const params = {};
    names.forEach((name, i) => {
      params[name] = decodeURIComponent(match[i + 1]);
    });
    return params;
  };
}

export function buildRouteTable() {
  const table = [];
  for (const [source, mod] of Object.entries(routeModules)) {
    for (const route of mod.routes ?? []) {
      table.push({ ...route, match: compilePattern(route.path), source });
    }
  }
  return table;
}

/** Finds the route for a method and path: { route, params }, or null. */
export function findRoute(table, method, pathname) {
  const wanted = method === "HEAD" ? "GET" : method;
  for (const route of table) {
    if (route.method !== wanted) continue;
    const params = route.match(pathname);
    if (params) return { route, params };
  }
  return null;
}
