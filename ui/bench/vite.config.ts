// Builds the playlist opening bench page into dist-bench.
import { mergeConfig } from "vite";
import base from "../vite.config.ts";

export default mergeConfig(base, {
  build: {
    outDir: "dist-bench",
    rollupOptions: { input: { bench: new URL("./playlistOpen.html", import.meta.url).pathname } },
  },
});
