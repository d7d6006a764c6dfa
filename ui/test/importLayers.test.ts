// The layer rule of eslint.config.js, run with the project's own configuration,
// so that a change to the configuration cannot quietly switch it off.
import { resolve } from "node:path";
import { ESLint } from "eslint";
import { beforeAll, describe, expect, it } from "vitest";

const eslint = new ESLint({ cwd: resolve(import.meta.dirname, "..") });

async function reports(filePath: string, source: string): Promise<string[]> {
  const [result] = await eslint.lintText(`${source}\nexport const used = value;\n`, { filePath });
  return result.messages.filter((m) => m.ruleId === "no-restricted-imports").map((m) => m.message);
}

describe("the import layers", () => {
  // The first lint loads the configuration and the TypeScript parser, which on
  // a busy machine takes longer than one case may; done once, before the cases.
  beforeAll(() => eslint.lintText("", { filePath: "data/playlists.ts" }), 120_000);

  it.each([
    ["data/playlists.ts", 'import { value } from "../engine/engine";', "data imports only foundation"],
    ["foundation/components/toast.tsx", 'import { value } from "../../app/startup";', "foundation imports nothing above it"],
    ["engine/engine.ts", 'import { value } from "../views/common/formatTime";', "the engine imports only"],
    ["views/detail/Detail.tsx", 'import { value } from "../player/ProgressRow";', "only through views/common"],
    ["views/common/hooks/language.ts", 'import type { value } from "../../lyrics/lrc";', "only through views/common"],
    ["data/playlists.ts", 'import { value } from "../test/fakes/fakeHost";', "only tests import test/"],
    ["views/player/PlayerBar.tsx", 'import { value } from "../../test/fakes/fakeMusicKit";', "only tests import test/"],
    ["app/startup.tsx", 'import { value } from "../test/fakes/fakeHost";', "only tests import test/"],
  ])("reports a wrong-way import in %s", async (file, source, message) => {
    expect(await reports(file, source)).toEqual([expect.stringContaining(message)]);
  });

  it.each([
    ["engine/engine.ts", 'import { value } from "../data/webApi";'],
    ["views/detail/Detail.tsx", 'import { value } from "../common/formatTime";'],
    ["views/player/PlayerBar.tsx", 'import { value } from "../../engine/engine";'],
    ["app/Header.tsx", 'import { value } from "../views/player/PlayerBar";'],
    ["data/playlists.test.ts", 'import { value } from "../test/fakes/fakeHost";'],
    ["views/player/PlayerBar.test.tsx", 'import { value } from "../../test/fakes/fakeMusicKit";'],
  ])("lets %s import down", async (file, source) => {
    expect(await reports(file, source)).toEqual([]);
  });
});
