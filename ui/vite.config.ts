import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  root: import.meta.dirname,
  base: "./",
  plugins: [react(), tailwindcss()],
  build: {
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
    include: ["{src,foundation,engine,data,views,test}/**/*.test.{ts,tsx}"],
    restoreMocks: true,
  },
});
