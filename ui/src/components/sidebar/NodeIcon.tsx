import { FileText, Folder } from "lucide-react";
import type { PageNode } from "../../lib/records";
import { cn } from "../../lib/utils";

/** A tree node's icon as the sidebar shows it everywhere: its emoji, else a folder or page symbol. */
export function NodeIcon({ node, className }: { node: PageNode; className?: string }) {
  if (node.icon !== undefined && node.icon !== "") {
    return <span className={cn("node-icon text-[13px] leading-none", className)}>{node.icon}</span>;
  }
  const Icon = node.kind === "folder" ? Folder : FileText;
  return (
    <span className={cn("node-icon inline-flex", className)}>
      <Icon className="size-3.5" aria-hidden="true" />
    </span>
  );
}
