import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { AppPreferences } from "../foundation/appPreferences";
import { ToastArea } from "../foundation/components/toast";
import { preferenceStore } from "../foundation/preferenceStore";
import { AppRoot } from "./AppRoot";

void preferenceStore.load();
AppPreferences.applyThemeToDocument();

const container = document.getElementById("root");
if (!container) throw new Error("页面缺少 #root 挂载节点");

createRoot(container).render(
  <StrictMode>
    <AppRoot />
    <ToastArea />
  </StrictMode>,
);
