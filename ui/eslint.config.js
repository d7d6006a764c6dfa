import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The UI's layers, lowest first. Each may import the layers before it:
//   shared (types) <- foundation <- data <- engine <- views <- app
// A view imports no other view's folder, only views/common. The entry (src/),
// tests' setup and fakes (test/), benchmarks and end-to-end tests stand
// outside; only tests import test/.
const LAYERS = [
  { folder: "shared", above: ["foundation", "data", "engine", "views", "app"], says: "shared types import nothing of the UI" },
  { folder: "foundation", above: ["data", "engine", "views", "app"], says: "foundation imports nothing above it" },
  { folder: "data", above: ["engine", "views", "app"], says: "data imports only foundation and the shared types" },
  { folder: "engine", above: ["views", "app"], says: "the engine imports only foundation, data and the shared types" },
  { folder: "views", above: ["app"], says: "views import foundation, data and engine, never the application" },
];

/** A relative import that climbs out of the file's folders into one of `folders`. */
const into = (folders) => `^(\\.\\./)+(${folders.join("|")})(/|$)`;

/** From a file `depth` folders below views/<name>/, an import of another view's folder. */
const otherView = (depth) => `^(\\.\\./){${depth + 1}}(?!common/)[^./][^/]*/`;

const restrict = (files, patterns, ignores = []) => ({
  files,
  ignores,
  rules: { "no-restricted-imports": ["error", { patterns }] },
});

// The UI's test fakes (test/fakes/) are for tests only: product code never imports test/.
const TESTS = ["**/*.test.{ts,tsx}"];
const testFolder = { regex: "^(\\.\\./)+test(/|$)", message: "Test code: only tests import test/ (the fakes)." };

/** The rule for `files` with `patterns`; product files among them also keep out of test/. */
const restrictBoth = (files, patterns) => [restrict(files, patterns), restrict(files, [...patterns, testFolder], TESTS)];

const layerRules = LAYERS.flatMap(({ folder, above, says }) => {
  const layer = { regex: into(above), message: `Wrong way: ${says}.` };
  const rules = restrictBoth([`${folder}/**/*.{ts,tsx}`], [layer]);
  if (folder === "views") {
    // Views also keep out of each other's folders; the file's depth decides how far "../" climbs.
    const message = "Wrong way: a view reaches another view only through views/common.";
    for (const depth of [0, 1, 2]) {
      rules.push(...restrictBoth([`views/*/${"*/".repeat(depth)}*.{ts,tsx}`], [layer, { regex: otherView(depth), message }]));
    }
  }
  return rules;
});

// The composition root and the entry import everything but the fakes.
const rootRules = [restrict(["app/**/*.{ts,tsx}", "src/**/*.{ts,tsx}"], [testFolder], TESTS)];

export default tseslint.config(
  { ignores: ["dist", "test-results", "playwright-report", "node_modules"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { ecmaVersion: 2022, globals: globals.browser },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Only matters to the React Compiler, which the build does not use (it flags useVirtualizer).
      "react-hooks/incompatible-library": "off",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
    },
  },
  ...layerRules,
  ...rootRules,
);
