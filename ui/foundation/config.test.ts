import { describe, expect, it } from "vitest";
import { apiBase, appKey, musicKitScriptUrl, tokenServiceBase } from "./config";
import { installFakeHost } from "../test/fakes/fakeHost";

describe("service settings", () => {
  it("default to the real services outside the shell", () => {
    expect(apiBase()).toBe("https://api.music.apple.com/v1");
    expect(musicKitScriptUrl()).toBe("https://js-cdn.music.apple.com/musickit/v3/musickit.js");
    expect(tokenServiceBase()).toMatch(/^https:\/\//);
  });

  it("take the host's values, ignoring blank ones", () => {
    installFakeHost({
      settings: { apiBase: "http://127.0.0.1:4010/v1", tokenServiceBase: "http://127.0.0.1:4011", musicKitScriptUrl: " " },
    });
    expect(apiBase()).toBe("http://127.0.0.1:4010/v1");
    expect(tokenServiceBase()).toBe("http://127.0.0.1:4011");
    expect(musicKitScriptUrl()).toBe("https://js-cdn.music.apple.com/musickit/v3/musickit.js");
  });

  it("have an application key of the product's form", () => {
    expect(appKey()).toMatch(/^fenwa_client_prod_[0-9a-f]{12}$/);
  });
});
