import { describe, expect, it } from "vitest";
import { cssProblems, scriptProblems } from "./engineSupport.mjs";
import { lowerTransformProperties } from "./transformProperties.mjs";

describe("the engine support check", () => {
  it.each([
    [".a{translate:1rem 0}", "property translate: missing in chrome 102"],
    [".a{color:color-mix(in srgb,red,blue)}", "color-mix() in color"],
    ["@media (width>=40rem){.a{color:red}}", "range syntax"],
    ["@container (min-width:10rem){.a{color:red}}", "@container: missing in chrome 102"],
    [".a:has(.b){color:red}", "selector :has"],
    [".a{mm:ss.xxx}", "property mm: unknown"],
  ])("reports %s", (css, problem) => {
    expect(cssProblems(css)).toEqual([expect.stringContaining(problem)]);
  });

  it.each([
    ["a guard", "@supports (color:color-mix(in lab,red,red)){.a{color:color-mix(in lab,red,blue)}}"],
    ["a fallback before it", ".a{color:#800080;color:color-mix(in lab,red,blue)}"],
    ["the -webkit- form beside it", ".a{-webkit-backdrop-filter:blur(4px);backdrop-filter:blur(4px)}"],
    ["old media features", "@media (min-width:40rem) and (prefers-reduced-motion:reduce){.a:hover{transform:scale(1.05)}}"],
    ["escaped colons of utility names", ".hover\\:scale-105:hover{opacity:1}"],
  ])("accepts %s", (_, css) => {
    expect(cssProblems(css)).toEqual([]);
  });

  it("reports script syntax newer than ES2022", () => {
    expect(scriptProblems("const a = [1].at(-1); class B { static { this.c = 1; } }")).toEqual([]);
    expect(scriptProblems("const a = /[\\p{L}--[a-z]]/v;")).toEqual([expect.stringContaining("not ES2022")]);
    expect(scriptProblems("using file = open();")).toEqual([expect.stringContaining("not ES2022")]);
  });
});

describe("the individual transform properties", () => {
  const composed = "transform:translate(var(--tw-translate-x, 0), var(--tw-translate-y, 0)) rotate(var(--fw-rotate, 0deg)) scale(var(--tw-scale-x, 1), var(--tw-scale-y, 1))";

  it.each([
    [".k{--tw-translate-x:1.25rem;translate:var(--tw-translate-x) var(--tw-translate-y)}", `.k{--tw-translate-x:1.25rem;${composed}}`],
    [".c:hover{--tw-scale-x:105%;--tw-scale-y:105%;scale:var(--tw-scale-x) var(--tw-scale-y)}", `.c:hover{--tw-scale-x:1.05;--tw-scale-y:1.05;${composed}}`],
    [".p:active{scale:.98}", `.p:active{--tw-scale-x:.98;--tw-scale-y:.98;${composed}}`],
  ])("writes %s as one transform", (css, lowered) => {
    expect(lowerTransformProperties(css)).toBe(lowered);
    expect(cssProblems(lowered)).toEqual([]);
  });

  it("registers the rotation as not inherited, and refuses what it cannot combine", () => {
    expect(lowerTransformProperties(".r{rotate:180deg}")).toContain("@property --fw-rotate{syntax:\"*\";inherits:false;initial-value:0deg}");
    expect(() => lowerTransformProperties(".r{rotate:x 45deg}")).toThrow(/two-dimensional/);
    expect(() => lowerTransformProperties(".r{transform:none;scale:2}")).toThrow(/both transform/);
  });
});
