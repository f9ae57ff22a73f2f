import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { App } from "./App";
import { exposeConvertersToAutomation } from "./convert/automation";
import { setConversionWorker } from "./convert/conversionWorker";

setConversionWorker(() => new Worker(new URL("./worker.ts", import.meta.url), { type: "module" }));

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
exposeConvertersToAutomation();
