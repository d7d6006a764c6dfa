// The store command cases that the host's tests run through its command table
// (host/tests/cases/store_commands.json), here through the fake host: a case
// the fake answers differently fails, so the fake cannot drift from the host.
import { describe, expect, it } from "vitest";
import table from "../../host/tests/cases/store_commands.json";
import { invoke } from "../foundation/bridge";
import { installFakeHost, type FakeHost } from "./fakes/fakeHost";

interface Step {
  call?: string;
  args?: Record<string, unknown>;
  answer?: unknown;
  error?: string;
  clock_at?: number;
}

interface Case {
  name: string;
  steps: Step[];
  /** Why the fake cannot follow the case. */
  fake_skips?: string;
}

const cases = table.cases as Case[];
const followed = cases.filter((test) => test.fake_skips === undefined);

/** Everything the fake store holds, to see that a failing call wrote nothing. */
function stored(host: FakeHost): string {
  const { tracks, playlists, history, favorites, syncMeta, blacklist } = host.library;
  const maps: Map<string, unknown>[] = [tracks, playlists, favorites, syncMeta, blacklist];
  return JSON.stringify([...maps.map((map) => [...map]), history]);
}

describe("the store command cases", () => {
  it("leaves out only cases that say why", () => {
    expect(followed.length).toBeGreaterThan(0);
    for (const test of cases) {
      if (test.fake_skips !== undefined) expect(test.fake_skips, test.name).not.toBe("");
    }
  });

  it.each(followed.map((test) => [test.name, test] as const))("%s", async (_name, test) => {
    const clock = { now: table.clock };
    const host = installFakeHost({ now: () => clock.now });
    for (const [index, step] of test.steps.entries()) {
      if (step.clock_at !== undefined) {
        clock.now = step.clock_at;
        continue;
      }
      const call = `step ${index}: ${step.call}`;
      const before = stored(host);
      const answer = invoke(step.call!, step.args ?? {}).then(
        (value) => ({ value }),
        (error: unknown) => ({ error }),
      );
      if (step.error !== undefined) {
        expect(await answer, call).toEqual({ error: step.error });
        expect(stored(host), `${call} wrote although it failed`).toBe(before);
      } else {
        const result = await answer;
        expect(result, call).toEqual({ value: step.answer });
        // The host answers keys in column order.
        expect(JSON.stringify(result), call).toBe(JSON.stringify({ value: step.answer }));
      }
    }
  });
});
