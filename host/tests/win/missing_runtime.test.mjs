// fenwa.exe on a Windows without the WebView2 runtime, as under Wine, which
// cannot run it: the window start shows the task dialog titled "Error" with
// the runtime's download link, and fails once OK is pressed. The dialog is
// read through the window tree by fenwa_window_probe.exe, which then presses
// OK. Run through dev/tests/wine.sh run-display (FENWA_BINARY: the fenwa.exe).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import path from "node:path";
import { test } from "node:test";

import { run, temporaryHome } from "../../../e2e/fenwa.mjs";

const probe = path.join(path.dirname(process.env.FENWA_BINARY), "tests", "fenwa_window_probe.exe");

function readDialog(title) {
  return new Promise((resolve, reject) => {
    const child = spawn("wine", [probe, title, "90"], { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.once("error", reject);
    child.once("close", (code) => resolve({ code, out }));
  });
}

test("without a WebView2 runtime the start shows the Error dialog and fails after OK", async () => {
  const home = temporaryHome();
  try {
    const start = run([], home.env, 120000);
    const dialog = await readDialog("Error");
    const { code, err, timedOut } = await start;
    assert.equal(dialog.code, 0, dialog.out);
    const text = dialog.out.replaceAll("\r", "");
    assert.match(text, /^title: Error$/m);
    assert.match(text, /Could not find the WebView2 Runtime\./);
    assert.match(text, /href="https:\/\/developer\.microsoft\.com\/microsoft-edge\/webview2\/"/);
    assert.match(text, /You may have it installed on another user account, but it is not available for this one\./);
    assert.match(text, /^Button: OK$/m);
    assert.equal(timedOut, false);
    assert.notEqual(code, 0);
    assert.match(err, /WebView2 Runtime is not installed/);
  } finally {
    home.remove();
  }
});
