import { AudioLines } from "lucide-react";

/** The application's mark: a wave on the brand gradient. */
export function AppIcon({ className = "size-8" }: { className?: string }) {
  return (
    <span
      aria-hidden="true"
      className={`bg-brand-gradient inline-flex shrink-0 items-center justify-center rounded-[28%] text-white shadow-[0_6px_18px_-8px_#dd3558] ${className}`}
    >
      <AudioLines className="size-[58%]" strokeWidth={2.4} />
    </span>
  );
}
