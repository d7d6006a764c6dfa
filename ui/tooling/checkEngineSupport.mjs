// Checks a built UI folder (default dist) against the oldest engines Fenwa
// ships: prints each CSS or script use one of them lacks and exits 1 if any.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { ENGINES, cssProblems, scriptProblems } from "./engineSupport.mjs";

const folder = join(process.argv[2] ?? "dist", "assets");
const problems = readdirSync(folder).flatMap((name) => {
  const text = () => readFileSync(join(folder, name), "utf8");
  const found = name.endsWith(".css") ? cssProblems(text()) : name.endsWith(".js") ? scriptProblems(text()) : [];
  return found.map((problem) => `${name}: ${problem}`);
});
const engines = Object.entries(ENGINES).map(([browser, version]) => `${browser} ${version}`).join(", ");
if (problems.length > 0) {
  console.error(`The built UI uses what ${engines} lack:\n${problems.join("\n")}`);
  process.exit(1);
}
console.log(`The built UI fits ${engines}.`);
