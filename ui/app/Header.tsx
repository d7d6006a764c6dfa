import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { Search, Settings, X } from "lucide-react";
import { APP_NAME } from "../foundation/config";
import { useLocale } from "../foundation/i18n/useLocale";
import { AppIcon } from "../foundation/components/AppIcon";
import { detectPlatform } from "./detectPlatform";
import { useSearchSuggestions } from "./useSearchSuggestions";
import { TAB_BUTTONS, type Tab } from "./viewTable";
import { WindowControls } from "./WindowControls";
import { startWindowDrag } from "./windowDrag";

export interface HeaderProps {
  currentTab: Tab;
  isSubViewActive: boolean;
  isLyricsOpen: boolean;
  onTabChange: (tab: Tab) => void;
  onOpenSettings: () => void;
  searchText: string;
  onSearchTextChange: (text: string) => void;
  onSearchSubmit: (text: string) => void;
  fetchSuggestions: (query: string) => Promise<string[]>;
  statusText: string;
  /** Counts the requests (Ctrl+F, Ctrl+K) to focus the search box; each new value focuses it. */
  searchFocusRequest?: number;
}

/** Every platform but macOS draws its own window buttons. */
export function showsWindowControls(): boolean {
  try {
    return detectPlatform() !== "macos";
  } catch {
    return true;
  }
}

/** The top bar: tabs with the sliding highlight, the search box, the status line and the window buttons. */
export function Header(props: HeaderProps) {
  const { currentTab, isSubViewActive, isLyricsOpen, searchText } = props;
  const { language, t } = useLocale();
  const [focused, setFocused] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const searchAreaRef = useRef<HTMLDivElement>(null);
  const tabRefs = useRef(new Map<Tab, HTMLButtonElement>());
  const highlightRef = useRef<HTMLSpanElement>(null);
  const suggestions = useSearchSuggestions(searchText, focused, props.fetchSuggestions);
  const [withControls] = useState(showsWindowControls);
  // Pressed, the settings button drops its tooltip, which would stay over the dialog, until the pointer leaves it.
  const [settingsTipHidden, setSettingsTipHidden] = useState(false);

  const activeTab = !isSubViewActive && currentTab !== "search" ? currentTab : null;

  // The highlight takes the active tab's width and offset; measured again when the labels change language.
  useLayoutEffect(() => {
    const highlight = highlightRef.current;
    if (!highlight) return;
    const place = () => {
      const button = activeTab ? tabRefs.current.get(activeTab) : undefined;
      if (!button || isLyricsOpen) {
        highlight.style.opacity = "0";
        return;
      }
      highlight.style.opacity = "1";
      highlight.style.width = `${button.offsetWidth}px`;
      highlight.style.transform = `translateX(${button.offsetLeft}px)`;
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [activeTab, isLyricsOpen, language]);

  // Asked for by the keyboard; the box is there again once the lyrics have closed.
  useEffect(() => {
    if (props.searchFocusRequest) inputRef.current?.focus();
  }, [props.searchFocusRequest, isLyricsOpen]);

  // A press outside the search area hides the list.
  const hideSuggestions = suggestions.hide;
  useEffect(() => {
    const onPointerDown = (e: MouseEvent) => {
      if (searchAreaRef.current && e.target instanceof Node && !searchAreaRef.current.contains(e.target)) {
        hideSuggestions();
      }
    };
    document.addEventListener("mousedown", onPointerDown);
    return () => document.removeEventListener("mousedown", onPointerDown);
  }, [hideSuggestions]);

  const submit = (text: string) => {
    const trimmed = text.trim();
    if (!trimmed) return;
    suggestions.suppress();
    inputRef.current?.blur();
    props.onSearchSubmit(trimmed);
  };

  const clear = () => {
    props.onSearchTextChange("");
    suggestions.hide();
    inputRef.current?.blur();
    if (currentTab === "search") props.onTabChange("browse");
  };

  const choose = (text: string) => {
    props.onSearchTextChange(text);
    submit(text);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if ((e.key === "ArrowDown" || e.key === "ArrowUp") && suggestions.visible) {
      e.preventDefault();
      suggestions.move(e.key === "ArrowDown" ? 1 : -1);
    } else if (e.key === "Enter") {
      e.preventDefault();
      const chosen = suggestions.visible ? suggestions.suggestions[suggestions.activeIndex] : undefined;
      if (chosen !== undefined) choose(chosen);
      else submit(searchText);
    } else if (e.key === "Escape") {
      suggestions.hide();
      inputRef.current?.blur();
    }
  };

  const expanded = focused || searchText !== "";

  return (
    <header
      data-testid="app-header"
      onMouseDown={startWindowDrag}
      className="relative z-30 flex h-16 shrink-0 items-center gap-4 px-5 select-none"
    >
      <div className="flex shrink-0 items-center gap-2.5">
        <AppIcon className="size-8" />
        <span className="text-base font-semibold tracking-tight text-fg">{APP_NAME}</span>
      </div>

      {!isLyricsOpen && (
        // The search box takes what the tabs and the right-hand side leave, so it never covers them.
        <div className="flex min-w-0 flex-1 items-center gap-3">
          <nav className="glass-pill relative flex items-center rounded-full border border-divider p-1" aria-label="tabs">
            <span
              ref={highlightRef}
              aria-hidden="true"
              className="bg-brand-gradient absolute top-1 bottom-1 left-0 rounded-full opacity-0 shadow-[0_6px_18px_-8px_#dd3558] transition-[transform,width,opacity] duration-[340ms] ease-fluid"
            />
            {TAB_BUTTONS.map(({ name: tab, icon: Icon, label }) => {
              const active = tab === activeTab;
              return (
                <button
                  key={tab}
                  type="button"
                  ref={(el) => {
                    if (el) tabRefs.current.set(tab, el);
                    else tabRefs.current.delete(tab);
                  }}
                  aria-current={active ? "page" : undefined}
                  onClick={() => props.onTabChange(tab)}
                  className={`relative z-10 flex items-center gap-1.5 rounded-full px-3.5 py-1.5 text-sm font-semibold whitespace-nowrap transition-colors duration-300 ${
                    active ? "text-white" : "text-fg-secondary hover:text-fg"
                  }`}
                >
                  <Icon className="size-4" />
                  <span className="hidden sm:inline">{t.nav[label]}</span>
                </button>
              );
            })}
          </nav>

          <div ref={searchAreaRef} className="relative min-w-0 flex-1" data-no-drag>
            <div
              className={`glass-pill flex h-10 w-full items-center gap-2 rounded-full border px-3.5 transition-[max-width,border-color] duration-300 ease-fluid ${
                expanded ? "max-w-64 border-brand-border lg:max-w-80" : "max-w-32 border-divider"
              }`}
            >
              <Search className="size-4 shrink-0 text-fg-muted" />
              <input
                ref={inputRef}
                type="search"
                value={searchText}
                aria-label={t.nav.searchPlaceholderCollapsed}
                placeholder={expanded ? t.nav.searchPlaceholderExpanded : t.nav.searchPlaceholderCollapsed}
                onChange={(e) => {
                  suggestions.release();
                  props.onSearchTextChange(e.target.value);
                }}
                onFocus={() => {
                  setFocused(true);
                  suggestions.reopen();
                }}
                onBlur={() => setFocused(false)}
                onKeyDown={onKeyDown}
                aria-autocomplete="list"
                aria-activedescendant={
                  suggestions.visible && suggestions.activeIndex >= 0 ? `search-suggestion-${suggestions.activeIndex}` : undefined
                }
                className="min-w-0 flex-1 bg-transparent text-sm text-fg outline-none [&::-webkit-search-cancel-button]:hidden"
              />
              {searchText.trim() !== "" && (
                <button
                  type="button"
                  title={t.nav.clearSearch}
                  aria-label={t.nav.clearSearch}
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={clear}
                  className="flex size-5 shrink-0 items-center justify-center rounded-full bg-input text-fg-muted transition hover:text-fg"
                >
                  <X className="size-3" />
                </button>
              )}
            </div>
            {suggestions.visible && (
              <ul
                role="listbox"
                data-testid="search-suggestions"
                className="glass-island absolute top-12 left-0 z-40 w-full max-w-80 min-w-56 overflow-hidden rounded-2xl border border-divider py-1.5 shadow-[0_24px_60px_-24px_rgba(0,0,0,0.5)]"
              >
                {suggestions.suggestions.map((text, index) => (
                  <li key={text} id={`search-suggestion-${index}`} role="option" aria-selected={index === suggestions.activeIndex}>
                    <button
                      type="button"
                      tabIndex={-1}
                      onMouseDown={(e) => e.preventDefault()}
                      onClick={() => choose(text)}
                      className={`flex w-full items-center gap-2.5 px-4 py-2 text-left text-sm transition hover:bg-row-hover hover:text-fg ${
                        index === suggestions.activeIndex ? "bg-row-hover text-fg" : "text-fg-secondary"
                      }`}
                    >
                      <Search className="size-3.5 shrink-0 text-fg-muted" />
                      <span className="truncate">{text}</span>
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
        </div>
      )}

      <div className="ml-auto flex min-w-0 shrink-0 items-center gap-2">
        {props.statusText && (
          <span
            data-testid="status-text"
            role="status"
            title={props.statusText}
            className="hidden max-w-[16rem] items-center gap-1.5 truncate rounded-full px-2.5 py-1 text-xs text-fg-muted lg:flex"
          >
            <span aria-hidden="true" className="size-1.5 shrink-0 rounded-full bg-brand" />
            <span className="truncate">{props.statusText}</span>
          </span>
        )}
        <button
          type="button"
          title={settingsTipHidden ? undefined : t.nav.preferences}
          aria-label={t.nav.preferences}
          onClick={() => {
            setSettingsTipHidden(true);
            props.onOpenSettings();
          }}
          onMouseLeave={() => setSettingsTipHidden(false)}
          className="flex size-9 items-center justify-center rounded-full text-fg-secondary transition hover:bg-row-hover hover:text-fg"
        >
          <Settings className="size-[18px]" />
        </button>
        {withControls && <WindowControls />}
      </div>
    </header>
  );
}
