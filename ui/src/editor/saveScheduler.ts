/** How long the editor waits after the last change before it hands the document to the save. */
export const SAVE_DELAY_MS = 600;

// Debounces the editor's change reports into saves: a save runs SAVE_DELAY_MS after the last change, and a
// change still pending when the editor closes is saved at once, so closing the editor never loses an edit.
export class SaveScheduler {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private pending = false;

  constructor(
    private readonly save: () => void,
    private readonly delayMs: number = SAVE_DELAY_MS,
  ) {}

  get isPending(): boolean {
    return this.pending;
  }

  changed(): void {
    this.pending = true;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), this.delayMs);
  }

  /** Cancels the timer and saves at once when a change is pending. */
  flush(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    if (!this.pending) return;
    this.pending = false;
    this.save();
  }
}
