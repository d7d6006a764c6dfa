/** A 44×24 switch: the brand gradient when on, the divider colour when off; faded when disabled. */
export function Switch({
  checked,
  onChange,
  label,
  disabled = false,
}: {
  checked: boolean;
  onChange: (next: boolean) => void;
  label: string;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={() => onChange(!checked)}
      className={`relative h-6 w-11 shrink-0 rounded-full transition-colors duration-300 disabled:opacity-45 ${checked ? "bg-brand-gradient" : "bg-divider"}`}
    >
      <span
        className={`absolute top-1 left-1 size-4 rounded-full bg-white shadow transition-transform duration-300 ease-fluid ${checked ? "translate-x-5" : ""}`}
      />
    </button>
  );
}
