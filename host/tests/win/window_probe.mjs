// fenwa_window_probe.exe (tools/window_probe.cpp) from a Wine test: the texts
// of the window titled `title` once it appears, its OK then pressed.
import { spawn } from "node:child_process";
import path from "node:path";

/** { code, out }: the probe's exit code and its lines (`title: ...`, `<class>: <text>`). */
export function readDialog(windowsBuild, title, seconds = 90) {
  const probe = path.join(windowsBuild, "host", "tests", "fenwa_window_probe.exe");
  return new Promise((resolve, reject) => {
    const child = spawn("wine", [probe, title, String(seconds)], { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.once("error", reject);
    child.once("close", (code) => resolve({ code, out: out.replaceAll("\r", "") }));
  });
}

/** Whether the probe's lines hold the missing-runtime dialog of the window start. */
export const MISSING_RUNTIME_LINES = [
  /^title: Error$/m,
  /Could not find the WebView2 Runtime\./,
  /href="https:\/\/developer\.microsoft\.com\/microsoft-edge\/webview2\/"/,
  /You may have it installed on another user account, but it is not available for this one\./,
  /^Button: OK$/m,
];
