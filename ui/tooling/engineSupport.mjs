// What the built UI may use: the oldest engines Fenwa ships are Qt 6.4's
// Chromium 102 and WebKitGTK 2.40, which is Safari 16.4's WebKit. Every CSS
// property, at-rule, media feature, selector and value function of a style
// sheet is looked up in MDN's compatibility data; a script must parse as
// ES2022, the newest edition both engines read whole.
import { createRequire } from "node:module";
import { parse as parseScript } from "acorn";
import postcss from "postcss";

const bcd = createRequire(import.meta.url)("@mdn/browser-compat-data");

export const ENGINES = { chrome: "102", safari: "16.4" };
const SCRIPT_EDITION = 2022;

// Properties written knowing an engine ignores them, and why that is harmless.
export const IGNORED_WHERE_MISSING = {
  "scrollbar-width": "engines without it take the ::-webkit-scrollbar rules beside it",
  "-webkit-text-size-adjust": "a reset for phones' text inflation, which no desktop engine does",
  "-webkit-tap-highlight-color": "a reset for touch highlights, which no desktop engine draws",
};

const versionOf = (text) => String(text).replace(/^≤/, "").split(".").map(Number);
function atMost(text, target) {
  const [a, b] = [versionOf(text), versionOf(target)];
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    if ((a[i] ?? 0) !== (b[i] ?? 0)) return (a[i] ?? 0) < (b[i] ?? 0);
  }
  return true;
}

/** Whether `compat` (a BCD `__compat` record) says `browser` at `version` has the feature as `name`. */
function supportedIn(compat, browser, version, name) {
  const entries = [compat.support[browser] ?? []].flat();
  return entries.some((entry) => {
    if (entry.flags) return false;
    if (entry.prefix && !name?.startsWith(entry.prefix)) return false;
    if (entry.alternative_name && entry.alternative_name !== name) return false;
    const added = entry.version_added;
    if (added === false || added === "preview" || added == null) return false;
    if (added !== true && !atMost(added, version)) return false;
    return !entry.version_removed || entry.version_removed === true ? !entry.version_removed : !atMost(entry.version_removed, version);
  });
}

/** The engines (as "chrome 102") lacking the feature of `compat`; empty when all have it. */
function lacking(compat, name) {
  return Object.entries(ENGINES)
    .filter(([browser, version]) => !supportedIn(compat, browser, version, name))
    .map(([browser, version]) => `${browser} ${version}`);
}

// Value functions (`color-mix(`, `oklab(`, `clamp(`...) by name, from the data's value types.
const FUNCTIONS = new Map();
(function index(node) {
  for (const [key, child] of Object.entries(node)) {
    if (key === "__compat") continue;
    if (child.__compat && !FUNCTIONS.has(key)) FUNCTIONS.set(key, child.__compat);
    index(child);
  }
})(bcd.css.types);

const insideSupports = (node) => {
  for (let parent = node.parent; parent; parent = parent.parent) {
    if (parent.type === "atrule" && parent.name === "supports") return true;
  }
  return false;
};

/** The record of a property as written, prefixed ones through their unprefixed entry. */
function propertyCompat(prop) {
  const known = bcd.css.properties[prop];
  if (known) return known.__compat;
  const unprefixed = prop.replace(/^-(webkit|moz)-/, "");
  return unprefixed !== prop ? bcd.css.properties[unprefixed]?.__compat : undefined;
}

/**
 * The uses in the style sheet `css` that one of the engines lacks, as readable
 * lines. What sits inside `@supports` is guarded, and a value following an
 * earlier declaration of the same property in its rule has that as its fallback.
 */
export function cssProblems(css) {
  const problems = [];
  const report = (what, compat, name = undefined) => {
    if (!compat) return problems.push(`${what}: unknown to the compatibility data`);
    const missing = lacking(compat, name);
    if (missing.length > 0) problems.push(`${what}: missing in ${missing.join(", ")}`);
  };
  const root = postcss.parse(css);
  root.walkAtRules((rule) => {
    if (insideSupports(rule)) return;
    if (rule.name.startsWith("-")) return;
    report(`@${rule.name}`, bcd.css["at-rules"][rule.name]?.__compat);
    if (rule.name !== "media") return;
    const media = bcd.css["at-rules"].media;
    if (/[<>]/.test(rule.params)) report(`@media ${rule.params} (range syntax)`, media.range_syntax.__compat);
    for (const [, feature] of rule.params.matchAll(/\(\s*([a-z-]+)\s*[:)]/g)) {
      const name = feature.replace(/^(min|max)-/, "");
      if (!name.startsWith("-")) report(`@media feature ${feature}`, media[name]?.__compat);
    }
  });
  root.walkRules((rule) => {
    if (insideSupports(rule) || rule.parent?.type === "atrule" && rule.parent.name === "keyframes") return;
    const pseudos = rule.selector.replace(/\\./g, "").replace(/"[^"]*"|'[^']*'|\[[^\]]*\]/g, "").matchAll(/::?([a-zA-Z][\w-]*)/g);
    for (const [, name] of pseudos) report(`selector :${name} in ${rule.selector}`, bcd.css.selectors[name]?.__compat);
  });
  root.walkDecls((decl) => {
    if (decl.prop.startsWith("--") || insideSupports(decl)) return;
    const holder = decl.parent;
    if (holder?.type === "atrule") {
      // Descriptors of @font-face and @property; those the data lists are checked.
      const descriptor = bcd.css["at-rules"][holder.name]?.[decl.prop]?.__compat;
      if (descriptor) report(`@${holder.name} ${decl.prop}`, descriptor);
      return;
    }
    const prefixed = holder.nodes.find((node) => node.type === "decl" && node.prop === `-webkit-${decl.prop}`);
    const compat = propertyCompat(decl.prop);
    if (!(decl.prop in IGNORED_WHERE_MISSING)) {
      // An engine lacking the property may read the -webkit- form the same rule gives.
      const missing = compat ? lacking(compat, decl.prop) : [];
      const covered = prefixed && missing.every((engine) => !lacking(compat, prefixed.prop).includes(engine));
      if (!covered) report(`property ${decl.prop}`, compat, decl.prop);
    }
    const earlier = holder.nodes.slice(0, holder.nodes.indexOf(decl));
    if (earlier.some((node) => node.type === "decl" && node.prop === decl.prop)) return;
    for (const [, name] of decl.value.matchAll(/([a-z][a-z0-9-]*)\(/g)) {
      const compat = FUNCTIONS.get(name);
      if (compat) report(`${name}() in ${decl.prop}: ${decl.value}`, compat);
    }
  });
  return [...new Set(problems)];
}

/** The syntax error of `code` as an ES2022 module, or none. */
export function scriptProblems(code) {
  try {
    parseScript(code, { ecmaVersion: SCRIPT_EDITION, sourceType: "module" });
    return [];
  } catch (error) {
    return [`not ES${SCRIPT_EDITION}: ${error.message}`];
  }
}
