import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";

export const SUGGESTION_DELAY_MS = 300;

/**
 * Suggestions under the header's search box. 300 ms after the last change of
 * non-blank text (or of the focus while it holds such text) they are asked for;
 * each request takes a sequence number and only the latest one's answer is
 * used. After a submit they stay suppressed until the user types again, so a
 * late answer cannot reopen the list.
 */
export function useSearchSuggestions(
  text: string,
  focused: boolean,
  fetchSuggestions: (query: string) => Promise<string[]>,
) {
  const [items, setItems] = useState<string[]>([]);
  const [open, setOpen] = useState(false);
  const [suppressed, setSuppressed] = useState(false);
  // The suggestion the arrow keys point at (-1: none, Enter submits the text).
  const [active, setActive] = useState({ items, index: -1 });
  const activeIndex = active.items === items ? active.index : -1;
  const sequence = useRef(0);
  const blank = text.trim() === "";

  // Blank text empties and hides the list at once.
  const [wasBlank, setWasBlank] = useState(blank);
  if (blank !== wasBlank) {
    setWasBlank(blank);
    if (blank) {
      setItems([]);
      setOpen(false);
    }
  }

  const request = useEffectEvent((query: string) => {
    const mine = ++sequence.current;
    fetchSuggestions(query)
      .then((list) => {
        if (mine !== sequence.current) return;
        setItems(list);
        setOpen(true);
      })
      .catch((error: unknown) => console.error("[Header suggestions error]", error));
  });

  useEffect(() => {
    const query = text.trim();
    if (!query || suppressed) {
      sequence.current += 1; // an answer still on its way is no longer wanted
      return;
    }
    const timer = setTimeout(() => request(query), SUGGESTION_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text, focused, suppressed]);

  /** Submit or choice: empty and hide the list until the user types again. */
  const suppress = useCallback(() => {
    sequence.current += 1;
    setSuppressed(true);
    setItems([]);
    setOpen(false);
  }, []);

  /** The user typed: suggestions may come again. */
  const release = useCallback(() => setSuppressed(false), []);
  const hide = useCallback(() => setOpen(false), []);
  /** Focusing the box reopens a list that is still there. */
  const reopen = useCallback(() => setOpen(true), []);

  /** ↓ (1) or ↑ (-1): the next or previous suggestion, round the list through none. */
  const move = (step: 1 | -1) => {
    const count = items.length + 1;
    setActive({ items, index: ((activeIndex + 1 + step + count) % count) - 1 });
  };

  return {
    suggestions: items,
    activeIndex,
    move,
    visible: open && focused && !suppressed && items.length > 0,
    suppress,
    release,
    hide,
    reopen,
  };
}
