import { Component, type ErrorInfo, type ReactNode } from "react";
import { translateCurrent } from "../i18n";
import { errorText } from "../lib/errorText";

interface ErrorBoundaryProps {
  resetKey: string | null;
  children: ReactNode;
}

interface ErrorBoundaryState {
  error: unknown;
  failed: boolean;
  resetKey: string | null;
}

/** Keeps a page that fails to render from taking the whole window down; another page shows normally again. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { error: null, failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<ErrorBoundaryState> {
    return { error, failed: true };
  }

  static getDerivedStateFromProps(
    props: ErrorBoundaryProps,
    state: ErrorBoundaryState,
  ): Partial<ErrorBoundaryState> | null {
    if (props.resetKey === state.resetKey) return null;
    return { resetKey: props.resetKey, error: null, failed: false };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("editor area crashed", error, info.componentStack);
  }

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="placeholder crash-view">
        <h2 className="text-lg font-semibold">{translateCurrent("app.crashTitle")}</h2>
        <p>{translateCurrent("app.crashBody")}</p>
        <pre className="max-w-full overflow-auto text-xs whitespace-pre-wrap">{errorText(this.state.error)}</pre>
        <button
          type="button"
          className="rounded-md border border-border px-3 py-1.5"
          onClick={() => window.location.reload()}
        >
          {translateCurrent("app.reload")}
        </button>
      </div>
    );
  }
}
