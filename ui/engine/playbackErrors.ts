// The one rule for which playback errors are benign: the engine reports them
// when a newer request interrupts an older one, and they are never shown.

/** The text of an error: its message, else its string form. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message || String(error);
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return String(error);
}

function fullErrorText(error: unknown): string {
  const name = typeof error === "object" && error !== null ? String((error as { name?: unknown }).name ?? "") : "";
  return `${name} ${errorText(error)} ${String(error)}`;
}

export function isBenignPlaybackInterruption(error: unknown): boolean {
  const text = fullErrorText(error);
  return ["interrupted", "AbortError", "The operation was aborted", "without a previous stop() or pause() call"].some((p) =>
    text.includes(p),
  );
}
