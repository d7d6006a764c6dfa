import { beforeEach, describe, expect, it } from "vitest";
import { installFakeHost } from "../test/fakes/fakeHost";
import { apiUrl, resolveNextUrl } from "./webApi";

beforeEach(() => {
  installFakeHost({ settings: { apiBase: "https://api.example.test/v1" } });
});

describe("resolveNextUrl", () => {
  it.each([
    ["https://elsewhere.test/v1/x?offset=100", "https://elsewhere.test/v1/x?offset=100"],
    ["/v1/me/library/playlists?offset=100", "https://api.example.test/v1/me/library/playlists?offset=100"],
    ["me/library/playlists?offset=100", "https://api.example.test/v1/me/library/playlists?offset=100"],
    ["/me/library/playlists?offset=100", "https://api.example.test/v1/me/library/playlists?offset=100"],
  ])("resolves %s", (next, expected) => {
    expect(resolveNextUrl(next)).toBe(expected);
  });
});

describe("apiUrl", () => {
  it("sends bracketed keys as written and encodes the values", () => {
    expect(apiUrl("/catalog/us/search", { term: "a&b c/d", "limit[tracks]": 5, types: "songs,albums", offset: undefined })).toBe(
      "https://api.example.test/v1/catalog/us/search?term=a%26b%20c%2Fd&limit[tracks]=5&types=songs,albums",
    );
  });
});
