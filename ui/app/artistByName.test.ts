import { describe, expect, it } from "vitest";
import { pickArtist } from "./artistByName";

const artist = (name: string) => ({ id: name, name, genreNames: [] });
const found = [artist("Mira Solen Tribute Band"), artist("Mira Solen"), artist("The Lanterns")];

describe("pickArtist", () => {
  it.each([
    ["the same name, whatever its case, over a better-ranked one", " mira solen ", "Mira Solen"],
    ["the first artist of a shared credit", "The Lanterns & Jun Arata", "The Lanterns"],
    ["else the search's best match", "M. Solen", "Mira Solen Tribute Band"],
  ])("takes %s", (_, text, name) => {
    expect(pickArtist(text, found)?.name).toBe(name);
  });

  it("finds nothing in no results", () => {
    expect(pickArtist("Mira Solen", [])).toBeNull();
  });
});
