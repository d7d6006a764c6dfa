import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { readFileSync } from "node:fs";
import { transformProperties } from "./tooling/transformProperties.mjs";

// The application's name and version, from the one file the host's build reads too.
const identity = JSON.parse(readFileSync(new URL("../identity.json", import.meta.url), "utf8")) as { name: string; version: string };

export default defineConfig({
  root: import.meta.dirname,
  base: "./",
  plugins: [react(), tailwindcss(), transformProperties()],
  define: {
    __APP_NAME__: JSON.stringify(identity.name),
    __APP_VERSION__: JSON.stringify(identity.version),
  },
  build: {
    // The engines the two window backends carry: Qt 6.4's Chromium 102 and
    // WebKitGTK (as Safari 16.4). Chromium 102 ignores range media queries
    // such as (width>=80rem), so the CSS is written down to what it reads;
    // `npm run engines` checks the result.
    target: ["chrome102", "safari16.4"],
    cssTarget: ["chrome102", "safari16.4"],
    outDir: "dist",
    emptyOutDir: true,
    // Fonts and images stay separate files so the host serves them with their own types.
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    // A visible document with animation frames, as in the web view.
    environmentOptions: { jsdom: { pretendToBeVisual: true } },
    setupFiles: ["./test/setup.ts"],
    include: ["{src,shared,app,foundation,engine,data,views,test}/**/*.test.{ts,tsx}", "tooling/**/*.test.mjs"],
    restoreMocks: true,
    // A hung test still fails, but a busy machine (the test command runs suites side by side) does not.
    testTimeout: 30_000,
  },
});
