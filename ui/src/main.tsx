import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { AppRoot } from "./AppRoot";

const container = document.getElementById("root");
if (!container) throw new Error("页面缺少 #root 挂载节点");

createRoot(container).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
