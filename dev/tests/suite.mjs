// Runs one test suite under CTest and decides honestly whether it passed:
//   node dev/tests/suite.mjs KIND COUNTS-FILE -- COMMAND...
// KIND says how to read the runner's report: node (node --test), vitest,
// playwright, gtest (a GoogleTest program, e.g. through Wine), fuzz (libFuzzer)
// or checks (dev/tests/package-check.sh). The suite fails when the runner exits
// non-zero, when its report has a failed, cancelled, timed-out or not-loaded
// test or file, when it ran no test, or when it left no report. The counts and
// the skipped tests (with their reasons) go to COUNTS-FILE (JSON) for the
// test command's summary. Exit status: 0 passed, 1 failed, 77 skipped whole
// (the runner printed a line "skip: REASON" and exited 77).
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";

const SKIPPED = 77;
const [kind, countsFile, dashes, ...command] = process.argv.slice(2);
if (!kind || !countsFile || dashes !== "--" || command.length === 0) {
  console.error("usage: suite.mjs KIND COUNTS-FILE -- COMMAND...");
  process.exit(2);
}
mkdirSync(path.dirname(countsFile), { recursive: true });
// The runner's machine-readable report, beside the counts.
const report = `${countsFile}.report`;
rmSync(countsFile, { force: true });
rmSync(report, { force: true });

// What each kind adds to the command so that its runner writes `report`, and how it reads it.
const kinds = {
  node: {
    args: ["--test-reporter=spec", "--test-reporter-destination=stdout", "--test-reporter=tap", `--test-reporter-destination=${report}`],
    read: readTap,
  },
  vitest: { args: ["--reporter=default", "--reporter=json", `--outputFile.json=${report}`], read: readVitest },
  playwright: { args: ["--reporter=list,json"], env: { PLAYWRIGHT_JSON_OUTPUT_FILE: report }, read: readPlaywright },
  gtest: { args: [], env: { GTEST_OUTPUT: `json:${report}` }, read: readGtest },
  fuzz: { args: [] },
  checks: { args: [], env: { FENWA_CHECKS_REPORT: report }, read: readChecks },
};
const how = kinds[kind];
if (!how) {
  console.error(`suite.mjs: unknown kind ${kind}`);
  process.exit(2);
}

// Node's runner takes its options right after --test (the command may start
// with a wrapper such as wine.sh); the others take them at the end.
const [program, ...rest] = command;
const at = rest.indexOf("--test") + 1;
const args = kind === "node" ? [...rest.slice(0, at), ...how.args, ...rest.slice(at)] : [...rest, ...how.args];
// GoogleTest's JSON has no skip messages: its output is read for them, so it is passed on afterwards.
const captured = kind === "gtest";
const run = spawnSync(program, args, {
  stdio: ["ignore", captured ? "pipe" : "inherit", "inherit"],
  env: { ...process.env, ...how.env },
  maxBuffer: 1 << 28,
});
const output = captured ? (run.stdout?.toString() ?? "") : "";
process.stdout.write(output);

const problems = [];
let counts = { passed: 0, failed: 0, skipped: [] };
if (run.error) {
  problems.push(`cannot run ${program}: ${run.error.message}`);
} else if (run.status === SKIPPED) {
  finish({ ...counts, skippedWhole: true });
} else {
  if (run.status !== 0) problems.push(run.signal ? `${program} was killed by ${run.signal}` : `${program} exited with status ${run.status}`);
  if (existsSync(report)) {
    const read = how.read(readFileSync(report, "utf8"));
    counts = read;
    problems.push(...read.problems);
  } else if (kind === "fuzz") {
    // A fuzz run is one test: its exit says it all.
    counts = run.status === 0 ? { passed: 1, failed: 0, skipped: [] } : counts;
  } else {
    problems.push("the runner left no report");
  }
  if (counts.passed + counts.failed === 0 && !problems.length) problems.push("no test ran");
}
if (problems.length && counts.failed === 0) counts.failed = 1;
finish(counts);

function finish({ passed, failed, skipped, skippedWhole = false }) {
  writeFileSync(countsFile, JSON.stringify({ passed, failed, skipped, problems, skippedWhole }, null, 1));
  rmSync(report, { force: true });
  for (const problem of problems) console.log(`suite FAILED: ${problem}`);
  console.log(`== ${passed} passed, ${failed} failed${skipped.length ? `, ${skipped.length} skipped` : ""}`);
  process.exit(skippedWhole ? SKIPPED : problems.length || failed ? 1 : 0);
}

// TAP from node --test: the summary's counts, and the skipped tests by name.
function readTap(text) {
  const total = (field) => sum(text, field);
  const skipped = [];
  for (const match of text.matchAll(/^\s*ok \d+ - (.*?) # SKIP\s*(.*)$/gm)) skipped.push({ name: match[1], reason: match[2] || "skipped" });
  const problems = [];
  const cancelled = total("cancelled");
  if (cancelled) problems.push(`${cancelled} test(s) cancelled (a hook threw, or a test or file timed out)`);
  for (const match of text.matchAll(/^\s*not ok \d+ - (.*)$/gm)) problems.push(`not ok: ${match[1]}`);
  return { passed: total("pass"), failed: total("fail") + cancelled, skipped, problems: problems.slice(0, 20) };
}
function sum(text, field) {
  // The last summary block is the run's (subtests print none of their own).
  const values = [...text.matchAll(new RegExp(`^# ${field} (\\d+)$`, "gm"))].map((m) => Number(m[1]));
  return values.length ? values[values.length - 1] : 0;
}

// Vitest's JSON: failed imports show as failed files with no failed test.
function readVitest(text) {
  const r = JSON.parse(text);
  const problems = [];
  for (const file of r.testResults ?? []) {
    if (file.status === "failed" && !(file.assertionResults ?? []).some((a) => a.status === "failed")) {
      problems.push(`${path.relative(process.cwd(), file.name)} did not load: ${(file.message || "").split("\n")[0]}`);
    }
  }
  for (const file of r.testResults ?? []) {
    for (const a of file.assertionResults ?? []) if (a.status === "failed") problems.push(`failed: ${a.fullName}`);
  }
  if (r.numFailedTestSuites && !problems.length) problems.push(`${r.numFailedTestSuites} file(s) failed`);
  const skipped = (r.testResults ?? []).flatMap((file) =>
    (file.assertionResults ?? [])
      .filter((a) => a.status === "pending" || a.status === "skipped" || a.status === "todo")
      .map((a) => ({ name: a.fullName, reason: a.status })),
  );
  return { passed: r.numPassedTests, failed: r.numFailedTests, skipped, problems };
}

// Playwright's JSON: load errors are top-level `errors`; skipped tests carry their annotation.
function readPlaywright(text) {
  const r = JSON.parse(text);
  const skipped = [];
  const problems = (r.errors ?? []).map((e) => `did not load: ${(e.message || "").split("\n")[0]}`);
  const walk = (suite, names) => {
    for (const spec of suite.specs ?? []) {
      for (const t of spec.tests ?? []) {
        if (t.status === "unexpected") problems.push(`failed: ${[...names, spec.title].join(" › ")}`);
        if (t.status === "skipped") {
          const note = (t.annotations ?? []).find((a) => a.type === "skip");
          skipped.push({ name: [...names, spec.title].join(" › "), reason: note?.description || "skipped" });
        }
      }
    }
    for (const child of suite.suites ?? []) walk(child, [...names, child.title]);
  };
  for (const suite of r.suites ?? []) walk(suite, [suite.title]);
  const s = r.stats ?? {};
  return { passed: (s.expected ?? 0) + (s.flaky ?? 0), failed: s.unexpected ?? 0, skipped, problems };
}

// GoogleTest's JSON (--gtest_output=json).
function readGtest(text) {
  const r = JSON.parse(text);
  let passed = 0;
  let failed = 0;
  const skipped = [];
  const problems = [];
  for (const suite of r.testsuites ?? []) {
    for (const t of suite.testsuite ?? []) {
      const name = `${suite.name}.${t.name}`;
      if (t.result === "SKIPPED") {
        // The output says "FILE:LINE: Skipped", the reason, then "[  SKIPPED ] NAME".
        const at = output.indexOf(`[  SKIPPED ] ${name} (`);
        const before = at < 0 ? [] : output.slice(0, at).trimEnd().split(/\r?\n/);
        skipped.push({ name, reason: (before.length > 1 && before.at(-2).endsWith("Skipped") && before.at(-1).trim()) || "skipped" });
      }
      else if (t.failures?.length) {
        failed++;
        problems.push(`failed: ${name}`);
      }
      else if (t.status === "RUN") passed++;
    }
  }
  return { passed, failed, skipped, problems };
}

// dev/tests/package-check.sh: one line per check, "ok NAME" or "fail NAME".
function readChecks(text) {
  const lines = text.split("\n").filter(Boolean);
  const failedChecks = lines.filter((l) => l.startsWith("fail "));
  return {
    passed: lines.filter((l) => l.startsWith("ok ")).length,
    failed: failedChecks.length,
    skipped: [],
    problems: failedChecks.map((l) => `check failed: ${l.slice(5)}`),
  };
}
