import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { startEngine } from "../engine/engine";
import { AppPreferences } from "../foundation/appPreferences";
import { installLanguageSync, installWindowFocusSync } from "../foundation/desktopSettings";
import { markDrawingMode } from "../foundation/drawingMode";
import { ToastArea } from "../foundation/components/toast";
import { toggleDevtools } from "../foundation/hostCommands";
import { isMiniPlayerPage } from "../foundation/miniPlayer";
import { preferenceStore } from "../foundation/preferenceStore";
import { MiniPlayerView } from "../views/mini/MiniPlayerView";
import { installBrowserGuard } from "./browserGuard";
import { DesktopLayout } from "./DesktopLayout";
import { startLibrarySync } from "./librarySync";

/** F12 opens or closes the web view's developer tools while debug mode is on. */
export function installDevtoolsKey(isDebugMode: () => boolean): () => void {
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key !== "F12" || !isDebugMode()) return;
    toggleDevtools().catch((error: unknown) => console.error("[toggle_devtools error]", error));
  };
  window.addEventListener("keydown", onKeyDown, true);
  return () => window.removeEventListener("keydown", onKeyDown, true);
}

/**
 * The mini player window's page: its view, with the theme and language; no
 * engine, the main window's page plays. Its preferences are read from the
 * local storage mirror the two pages share, and followed there: loading the
 * store file again would replace the host's copy under a change of the main
 * page in flight.
 */
function startMiniPlayer(container: HTMLElement): void {
  const isDebugMode = () => AppPreferences.isDebugMode();
  installBrowserGuard(isDebugMode);
  installDevtoolsKey(isDebugMode);
  markDrawingMode();
  AppPreferences.applyThemeToDocument();
  // The theme and language follow the main window's changes.
  preferenceStore.followOtherPages();
  preferenceStore.subscribe(() => AppPreferences.applyThemeToDocument());
  createRoot(container).render(
    <StrictMode>
      <MiniPlayerView />
    </StrictMode>,
  );
}

/** The UI's start-up, in order, then the first render into the container. */
export function startApplication(container: HTMLElement): void {
  if (isMiniPlayerPage()) return startMiniPlayer(container);
  void preferenceStore.load();
  startEngine();
  startLibrarySync();
  const isDebugMode = () => AppPreferences.isDebugMode();
  installBrowserGuard(isDebugMode);
  installDevtoolsKey(isDebugMode);
  installWindowFocusSync();
  installLanguageSync();
  markDrawingMode();
  AppPreferences.applyThemeToDocument();
  // Inside the shell the preference file may hold a newer theme than the local mirror.
  void preferenceStore.whenReady().then(() => AppPreferences.applyThemeToDocument());
  createRoot(container).render(
    <StrictMode>
      <DesktopLayout />
      <ToastArea />
    </StrictMode>,
  );
}
