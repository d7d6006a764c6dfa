/**
 * A duration in seconds as "m:ss": "0:00" for a missing, zero, non-numeric or
 * negative value; minutes are not wrapped into hours (3725 gives "62:05").
 */
export function formatTime(seconds: number | null | undefined): string {
  if (typeof seconds !== "number" || !Number.isFinite(seconds) || seconds <= 0) return "0:00";
  const whole = Math.floor(seconds);
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  return `${minutes}:${String(rest).padStart(2, "0")}`;
}
