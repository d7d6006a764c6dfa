import "./index.css";
import { startApplication } from "../app/startup";

const container = document.getElementById("root");
if (!container) throw new Error("页面缺少 #root 挂载节点");

startApplication(container);
