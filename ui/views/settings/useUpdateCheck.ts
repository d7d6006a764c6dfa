import { useCallback, useEffect, useRef, useState } from "react";
import { rejectionText } from "./updateFailure";

export type UpdateState = "idle" | "checking" | "up-to-date" | "error" | "has-update" | "updating";

export const UP_TO_DATE_RESET_MS = 3000;
export const ERROR_RESET_MS = 4000;

export interface UpdateActions {
  /** The new version text, or null/empty when up to date. */
  checkForUpdates: () => Promise<string | null | undefined>;
  /** Downloads and applies the update; the host restarts the app on success. */
  applyUpdate: () => Promise<unknown>;
}

/**
 * The update control of the About section: checking, its answer shown for a
 * while (up to date 3 s, failure 4 s), and applying a found update.
 */
export function useUpdateCheck({ checkForUpdates, applyUpdate }: UpdateActions) {
  const [state, setState] = useState<UpdateState>("idle");
  const [version, setVersion] = useState<string | null>(null);
  // Why the last Update Now failed (the host's text); cleared by the next attempt.
  const [applyError, setApplyError] = useState<string | null>(null);
  const stateRef = useRef<UpdateState>("idle");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // Bumped when the dialog closes, so a check answered after that is dropped.
  const generation = useRef(0);

  const enter = useCallback((next: UpdateState) => {
    stateRef.current = next;
    setState(next);
  }, []);

  const cancelTimer = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const showFor = useCallback(
    (shown: UpdateState, ms: number) => {
      enter(shown);
      timer.current = setTimeout(() => {
        timer.current = null;
        enter("idle");
      }, ms);
    },
    [enter],
  );

  const check = useCallback(async () => {
    if (stateRef.current === "checking" || stateRef.current === "updating") return;
    cancelTimer();
    enter("checking");
    const mine = generation.current;
    try {
      const found = await checkForUpdates();
      if (mine !== generation.current) return;
      if (found) {
        setVersion(found);
        enter("has-update");
      } else {
        showFor("up-to-date", UP_TO_DATE_RESET_MS);
      }
    } catch (error) {
      console.error("[Settings] 检查更新失败:", error);
      if (mine === generation.current) showFor("error", ERROR_RESET_MS);
    }
  }, [cancelTimer, checkForUpdates, enter, showFor]);

  const upgrade = useCallback(async () => {
    if (stateRef.current !== "has-update") return;
    enter("updating");
    setApplyError(null);
    try {
      await applyUpdate();
    } catch (error) {
      console.error("[Settings] 更新失败:", error);
      setApplyError(rejectionText(error));
      enter("has-update");
    }
  }, [applyUpdate, enter]);

  /** The dialog closed: back to idle unless an update is being applied. */
  const reset = useCallback(() => {
    cancelTimer();
    if (stateRef.current === "updating") return;
    generation.current += 1;
    setVersion(null);
    enter("idle");
  }, [cancelTimer, enter]);

  useEffect(() => cancelTimer, [cancelTimer]);

  return { state, version, applyError, check, upgrade, reset };
}
