// The individual transform properties (`translate`, `scale`, `rotate`) reach
// Chromium only in 104; Qt 6.4's engine is 102 and drops them, so switches'
// knobs would not move and cards would not grow. The built CSS writes each of
// them as one composed `transform` instead, through custom properties, so a
// translate class and a scale class on one element still combine.
import postcss from "postcss";

const COMPOSED =
  "translate(var(--tw-translate-x, 0), var(--tw-translate-y, 0)) rotate(var(--fw-rotate, 0deg)) " +
  "scale(var(--tw-scale-x, 1), var(--tw-scale-y, 1))";

/** The custom properties that one individual transform declaration sets, by their names. */
function partsOf(property, value) {
  const words = postcss.list.space(value);
  if (value === "none") words.splice(0, 1);
  switch (property) {
    case "translate":
      if (words.length > 2) return null;
      return { "--tw-translate-x": words[0] ?? "0", "--tw-translate-y": words[1] ?? "0" };
    case "scale":
      if (words.length > 2) return null;
      return { "--tw-scale-x": words[0] ?? "1", "--tw-scale-y": words[1] ?? words[0] ?? "1" };
    default:
      if (words.length > 1) return null;
      return { "--fw-rotate": words[0] ?? "0deg" };
  }
}

/** `css` with every individual transform declaration written as `transform`. */
export function lowerTransformProperties(css) {
  const root = postcss.parse(css);
  let rotates = false;
  // Chromium 102's scale() takes numbers only; the utilities give percentages.
  root.walkDecls(/^--tw-scale-[xyz]$/, (decl) => {
    const percent = /^(-?[\d.]+)%$/.exec(decl.value);
    if (percent) decl.value = String(Number(percent[1]) / 100);
  });
  root.walkRules((rule) => {
    const individual = rule.nodes.filter((node) => node.type === "decl" && /^(translate|scale|rotate)$/.test(node.prop));
    if (individual.length === 0) return;
    if (rule.nodes.some((node) => node.type === "decl" && node.prop === "transform")) {
      throw rule.error("a rule sets both transform and an individual transform property");
    }
    for (const decl of individual) {
      const parts = partsOf(decl.prop, decl.value);
      if (!parts) throw decl.error(`${decl.prop}: ${decl.value} has no two-dimensional transform`);
      if (decl.prop === "rotate") rotates = true;
      for (const [name, value] of Object.entries(parts)) {
        // `--tw-scale-x: var(--tw-scale-x)` would be a cycle, which voids the property.
        if (value !== `var(${name})`) decl.cloneBefore({ prop: name, value });
      }
      decl.remove();
    }
    rule.append({ prop: "transform", value: COMPOSED });
  });
  // Like the utilities' own properties: not inherited, so a rotated parent turns no child.
  if (rotates) {
    root.append(postcss.atRule({ name: "property", params: "--fw-rotate", nodes: [] }).append(
      { prop: "syntax", value: '"*"' }, { prop: "inherits", value: "false" }, { prop: "initial-value", value: "0deg" }));
  }
  return root.toString();
}

/** The Vite plugin applying `lowerTransformProperties` to the built style sheets. */
export function transformProperties() {
  return {
    name: "fenwa-transform-properties",
    apply: "build",
    generateBundle(_options, bundle) {
      for (const file of Object.values(bundle)) {
        if (file.type === "asset" && file.fileName.endsWith(".css")) {
          file.source = lowerTransformProperties(String(file.source));
        }
      }
    },
  };
}
