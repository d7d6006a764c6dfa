#!/usr/bin/env node
// Counts the #include lines in host/ that run from a lower floor to a higher
// one. The floors, lowest first:
//   platform  host/platform/: the operating system's capabilities, with the
//             host's own small base headers (log, JSON, identity)
//   core      store, configuration, desktop seams, token, presence, the
//             asynchronous runtime, argument checks
//   commands  the command table and the commands
//   shell     the window base and the window backends (the seam's interface,
//             shell.h, which the commands call, is on the core floor)
//   app       the start-up and the running application
// Prints each arrow (file -> included file) and the total; `--quiet` prints
// the total only. Exits 0 either way: the number is a measure, not a gate.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';

const root = new URL('../..', import.meta.url).pathname;
const floors = ['platform', 'core', 'commands', 'shell', 'app'];
const appFiles = /^host\/(main\.cpp|application\.|invoke\.|setup\.|main_window_events\.|installer_hook\.)/;
const commandFiles = /^host\/(commands\/|[a-z_\/]*_commands\.|command_answer\.h|command_table\.|command_list\.|app_state\.h)/;

const baseFiles = /^host\/(log\.h|app_info\.h|json\.h|json_reader\.|json_document\.h)/;

function floorOf(path) {
  if (path.startsWith('host/platform/') || baseFiles.test(path)) return 0;
  if (path === 'host/shell/shell.h') return 1;
  if (path.startsWith('host/shell/')) return 3;
  if (appFiles.test(path)) return 4;
  if (commandFiles.test(path)) return 2;
  return 1;
}

function* sources(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) {
      if (name !== 'tests' && name !== 'bench' && name !== 'fuzz') yield* sources(path);
    } else if (/\.(h|cpp)$/.test(name)) {
      yield relative(root, path);
    }
  }
}

let count = 0;
for (const file of sources(join(root, 'host'))) {
  const from = floorOf(file);
  for (const match of readFileSync(join(root, file), 'utf8').matchAll(/^#include "(host\/[^"]+)"/gm)) {
    const to = floorOf(match[1]);
    if (to > from) {
      count += 1;
      if (!process.argv.includes('--quiet')) console.log(`${file} (${floors[from]}) -> ${match[1]} (${floors[to]})`);
    }
  }
}
console.log(`${count} includes run from a lower floor to a higher one`);
