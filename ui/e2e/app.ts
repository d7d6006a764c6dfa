// The test fixture: a fresh page on the harness (fake host + fake services,
// whose state is reset first), with helpers for the common steps.
import { test as base, expect, type Page } from "@playwright/test";

export const SCREENSHOTS = "test-results/screenshots";

function origins() {
  const services = process.env.FENWA_E2E_SERVICES;
  const tokenService = process.env.FENWA_E2E_TOKEN_SERVICE;
  const site = process.env.FENWA_E2E_SITE;
  if (!services || !tokenService || !site) throw new Error("the global set-up did not start the servers");
  return { services, tokenService, site };
}

export class App {
  constructor(readonly page: Page) {}

  async open(): Promise<void> {
    const { services, tokenService, site } = origins();
    const query = `services=${encodeURIComponent(services)}&tokenService=${encodeURIComponent(tokenService)}`;
    await this.page.goto(`${site}/e2e/harness.html?${query}`);
  }

  /** Signs in on the sign-in screen with the token the fake services accept. */
  async signIn(): Promise<void> {
    await this.page.getByRole("button", { name: "手动输入 Token 凭据" }).click();
    await this.page.getByPlaceholder("粘贴授权站复制的 User Token...").fill("fake-music-user-token");
    await this.page.getByRole("button", { name: "应用凭据并登录" }).click();
    await expect(this.page.getByTestId("app-header")).toBeVisible();
  }

  /** Makes the fake services hold back every request whose path begins with `prefix` until `releaseServices()`. */
  async holdServices(prefix: string): Promise<void> {
    expect((await this.page.request.post(`${origins().services}/__fake/hold`, { data: { prefix } })).ok()).toBe(true);
  }

  /** The requests the fake services hold back (path and query, decoded), oldest first. */
  async heldRequests(): Promise<string[]> {
    const answer = (await (await this.page.request.get(`${origins().services}/__fake/held`)).json()) as { held: string[] };
    return answer.held.map((target) => decodeURIComponent(target));
  }

  async releaseServices(): Promise<void> {
    expect((await this.page.request.post(`${origins().services}/__fake/release`)).ok()).toBe(true);
  }

  /** The panel of a view; only the active one takes input. */
  panel(name: string) {
    return this.page.locator(`[data-panel="${name}"]`);
  }

  async search(text: string): Promise<void> {
    const box = this.page.getByRole("searchbox");
    await box.fill(text);
    await box.press("Enter");
    await expect(this.panel("search").getByTestId("search-title")).toBeVisible();
  }

  /** The row of a song in the given panel. */
  row(panel: string, title: string) {
    return this.panel(panel).getByTestId("track-row").filter({ hasText: title });
  }

  playerTitle() {
    return this.page.getByTestId("player-title");
  }

  /** Saves a screenshot in both themes. */
  async screenshotBothThemes(name: string): Promise<void> {
    for (const theme of ["dark", "light"] as const) {
      await this.page.evaluate((dark) => document.documentElement.classList.toggle("dark", dark), theme === "dark");
      await this.page.waitForTimeout(650); // let colours and panels settle
      await this.page.screenshot({ path: `${SCREENSHOTS}/${name}-${theme}.png` });
    }
    await this.page.evaluate(() => document.documentElement.classList.add("dark"));
  }
}

export const test = base.extend<{ app: App }>({
  app: async ({ page, request }, provide) => {
    await request.post(`${origins().services}/__fake/reset`);
    const app = new App(page);
    await app.open();
    await provide(app);
  },
});

export { expect };
export type { App as AppPage };
