import { errorText } from "./playbackErrors";

/** The browser could not be started for the sign-in page at `url`; the user can open it by hand. */
export class BrowserOpenError extends Error {
  readonly url: string;

  constructor(url: string, cause: unknown) {
    super(errorText(cause), { cause });
    this.name = "BrowserOpenError";
    this.url = url;
  }
}
