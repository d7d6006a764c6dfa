// Builds the UI with the end-to-end harness page (fake host installed) into dist-e2e.
import { mergeConfig } from "vite";
import base from "../vite.config.ts";

export default mergeConfig(base, {
  build: {
    outDir: "dist-e2e",
    rollupOptions: { input: { harness: new URL("./harness.html", import.meta.url).pathname } },
  },
});
