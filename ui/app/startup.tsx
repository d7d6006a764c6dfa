import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { startEngine } from "../engine/engine";
import { AppPreferences } from "../foundation/appPreferences";
import { installLanguageSync, installWindowFocusSync } from "../foundation/desktopSettings";
import { markDrawingMode } from "../foundation/drawingMode";
import { ToastArea } from "../foundation/components/toast";
import { toggleDevtools } from "../foundation/hostCommands";
import { preferenceStore } from "../foundation/preferenceStore";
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

/** The UI's start-up, in order, then the first render into the container. */
export function startApplication(container: HTMLElement): void {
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
