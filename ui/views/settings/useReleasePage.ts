import { useEffect, useRef, useState } from "react";
import { openUrl } from "../../foundation/bridge";
import { updateReleasePage } from "../../foundation/hostCommands";

/**
 * The page to open for a newer version when the system's package manager
 * installs this copy's updates; null when the host applies them itself (and
 * until the host has answered). Asked once `wanted` turns true.
 */
export function useReleasePage(wanted: boolean): string | null {
  const [page, setPage] = useState<string | null>(null);
  const asked = useRef(false);
  useEffect(() => {
    if (!wanted || asked.current) return;
    asked.current = true;
    updateReleasePage()
      .then(setPage)
      .catch((error: unknown) => console.warn("[updateReleasePage error]", error));
  }, [wanted]);
  return page;
}

/** Opens the release page in the browser. */
export function openReleasePage(page: string): void {
  openUrl(page).catch((error: unknown) => console.error("[openReleasePage error]", error));
}
