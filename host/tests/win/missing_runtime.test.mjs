// fenwa.exe on a Windows without the WebView2 runtime, as under Wine, which
// cannot run it: the window start shows the task dialog titled "Error" with
// the runtime's download link, and fails once OK is pressed. The dialog is
// read through the window tree by fenwa_window_probe.exe, which then presses
// OK. Run through dev/tests/wine.sh run-display (FENWA_BINARY: the fenwa.exe).
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";

import { run, temporaryHome } from "../../../e2e/fenwa.mjs";
import { MISSING_RUNTIME_LINES, readDialog } from "./window_probe.mjs";

test("without a WebView2 runtime the start shows the Error dialog and fails after OK", async () => {
  const home = temporaryHome();
  try {
    const start = run([], home.env, 120000);
    const dialog = await readDialog(path.resolve(path.dirname(process.env.FENWA_BINARY), ".."), "Error");
    const { code, err, timedOut } = await start;
    assert.equal(dialog.code, 0, dialog.out);
    for (const line of MISSING_RUNTIME_LINES) assert.match(dialog.out, line);
    assert.equal(timedOut, false);
    assert.notEqual(code, 0);
    assert.match(err, /WebView2 Runtime is not installed/);
  } finally {
    home.remove();
  }
});
