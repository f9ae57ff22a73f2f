import type { ReactNode } from "react";
import { Button } from "../ui/button";

/** A small ghost button with only an icon; disabled when it has no action. */
export function IconButton(props: { label: string; disabled?: boolean; onClick?: () => void; children: ReactNode }) {
  return (
    <Button
      variant="ghost"
      size="iconSm"
      title={props.label}
      aria-label={props.label}
      disabled={props.disabled || props.onClick === undefined}
      onClick={() => props.onClick?.()}
    >
      {props.children}
    </Button>
  );
}
