import { Loader2 } from "lucide-react";

/** A spinner with its text, centred in the space it is given. */
export function Spinner({ text, className = "" }: { text: string; className?: string }) {
  return (
    <div role="status" className={`flex flex-col items-center justify-center gap-3 py-16 text-sm text-fg-muted ${className}`}>
      <Loader2 className="size-7 animate-spin text-brand" />
      <span>{text}</span>
    </div>
  );
}
