// The test command's summary: node dev/tests/summary.mjs JUNIT COUNTS-DIR [--failed STEP]...
// Reads CTest's JUnit report and the counts each suite left (suite.mjs), adds
// the steps of the command that failed before any test could run (--failed),
// prints the failed suites and the skipped tests with their reasons, then the
// closing line "N passed, N failed[, N skipped]". Exits 1 when anything failed.
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";

const [junit, countsDir, ...rest] = process.argv.slice(2);
const failedSteps = rest.flatMap((arg, i) => (rest[i - 1] === "--failed" ? [arg] : []));

const unescape = (text) =>
  text.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"').replace(/&apos;/g, "'").replace(/&amp;/g, "&");

let passed = 0;
let failed = 0;
const failures = [...failedSteps];
const skips = [];
failed += failedSteps.length;

if (!existsSync(junit)) {
  failures.push(`no test report (${junit}): CTest did not run`);
  failed++;
} else {
  const xml = readFileSync(junit, "utf8");
  for (const match of xml.matchAll(/<testcase\s+name="([^"]*)"[^>]*status="([^"]*)"[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const name = unescape(match[1]);
    const status = match[2];
    const body = match[4] ?? "";
    const countsFile = path.join(countsDir, `${name}.json`);
    const counts = existsSync(countsFile) ? JSON.parse(readFileSync(countsFile, "utf8")) : null;
    if (counts && status !== "fail" && counts.skippedWhole) {
      skips.push({ name, reason: skipReason(body) });
    } else if (counts && status !== "fail") {
      passed += counts.passed;
      failed += counts.failed;
      for (const skip of counts.skipped) skips.push({ name: `${name}: ${skip.name}`, reason: skip.reason });
    } else if (status === "fail") {
      // A suite's own counts when it left them, else the test as one failure (a crash, a timeout).
      const n = counts ? Math.max(counts.failed, 1) : 1;
      failed += n;
      if (counts) passed += counts.passed;
      const why = counts?.problems?.length ? counts.problems.join("; ") : /<failure message="([^"]*)"/.exec(body)?.[1];
      failures.push(`${name}${why ? `: ${unescape(why)}` : ""}`);
    } else if (status === "notrun" || status === "disabled") {
      skips.push({ name, reason: skipReason(body) });
    } else {
      passed++;
    }
  }
}

function skipReason(body) {
  const out = unescape(/<system-out>([\s\S]*?)<\/system-out>/.exec(body)?.[1] ?? "");
  // suite.mjs's wrappers say "skip: REASON"; GoogleTest prints "Skipped" then the message.
  const reason = /^skip: (.*)$/m.exec(out)?.[1] ?? /Skipped\n([^\n]*)/.exec(out)?.[1];
  return reason?.trim() || unescape(/<skipped message="([^"]*)"/.exec(body)?.[1] ?? "skipped");
}

if (skips.length) {
  console.log("Skipped:");
  for (const skip of skips) console.log(`  ${skip.name} -- ${skip.reason}`);
}
if (failures.length) {
  console.log("Failed:");
  for (const failure of failures) console.log(`  ${failure}`);
}
console.log(`${passed} passed, ${failed} failed${skips.length ? `, ${skips.length} skipped` : ""}`);
process.exit(failed ? 1 : 0);
