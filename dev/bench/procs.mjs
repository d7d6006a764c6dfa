// What the app's processes spend, read from /proc: the process tree under a
// root, CPU time (own and reaped children's) and proportional set size.
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { execFileSync } from "node:child_process";

const TICKS_PER_SECOND = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim()) || 100;

function read(file) {
  try {
    return readFileSync(file, "utf8");
  } catch {
    return null; // the process has ended
  }
}

/** Fields of /proc/PID/stat after the command name (which may hold spaces and parentheses). */
function statFields(pid) {
  const text = read(`/proc/${pid}/stat`);
  if (!text) return null;
  return text.slice(text.lastIndexOf(")") + 2).split(" ");
}

/** Every live pid with its parent pid. */
function parents() {
  const map = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const fields = statFields(name);
    if (fields) map.set(Number(name), Number(fields[1]));
  }
  return map;
}

/** `root` and all its descendants. */
export function processTree(root) {
  const byParent = new Map();
  for (const [pid, ppid] of parents()) {
    if (!byParent.has(ppid)) byParent.set(ppid, []);
    byParent.get(ppid).push(pid);
  }
  const tree = [];
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    tree.push(pid);
    todo.push(...(byParent.get(pid) ?? []));
  }
  return tree;
}

/** The descendants of `ancestor` whose executable is `binary`. */
export function findByExecutable(ancestor, binary) {
  return processTree(ancestor).filter((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === binary;
    } catch {
      return false;
    }
  });
}

export function commandName(pid) {
  return (read(`/proc/${pid}/comm`) ?? "?").trim();
}

/**
 * CPU seconds used by the tree under `root`: user and system time of each
 * process plus what its ended children left it, so a helper that ends between
 * two readings is still counted once reaped.
 */
export function cpuSeconds(root) {
  let ticks = 0;
  for (const pid of processTree(root)) {
    const fields = statFields(pid);
    if (!fields) continue;
    // utime, stime, cutime, cstime are fields 14 to 17 of stat; here 11 to 14.
    ticks += Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]);
  }
  return ticks / TICKS_PER_SECOND;
}

/**
 * CPU seconds per thread under `root`, keyed "process/thread" by command
 * names (threads of one name summed), to tell what spends the time.
 */
export function threadSeconds(root) {
  const seconds = new Map();
  for (const pid of processTree(root)) {
    const process = commandName(pid);
    let tasks;
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue; // the process has ended
    }
    for (const tid of tasks) {
      const fields = statFields(`${pid}/task/${tid}`);
      if (!fields) continue;
      const key = `${process}/${commandName(`${pid}/task/${tid}`)}`;
      seconds.set(key, (seconds.get(key) ?? 0) + (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND);
    }
  }
  return seconds;
}

/** PSS of one process in KiB, or 0 once it has ended. */
function pssKiB(pid) {
  const match = /^Pss:\s+(\d+) kB/m.exec(read(`/proc/${pid}/smaps_rollup`) ?? "");
  return match ? Number(match[1]) : 0;
}

/** Summed PSS of the tree under `root` in MiB, and per process name. */
export function pss(root) {
  const byName = {};
  let total = 0;
  for (const pid of processTree(root)) {
    const kib = pssKiB(pid);
    total += kib;
    const name = commandName(pid);
    byName[name] = (byName[name] ?? 0) + kib / 1024;
  }
  return { mib: total / 1024, byName };
}

export function loadAverage() {
  return (read("/proc/loadavg") ?? "").split(" ").slice(0, 3).join(" ");
}
