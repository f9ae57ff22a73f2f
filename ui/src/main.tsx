import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";

function Shell() {
  return (
    <main className="flex h-screen items-center justify-center text-lg">
      <h1 data-testid="app-title">Quorvel Docs</h1>
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Shell />
  </StrictMode>,
);
