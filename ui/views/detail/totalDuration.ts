import { pluralForm } from "../common/countText";

/** The texts the total time is formed from (each may hold a singular and a plural, "minute|minutes"). */
export interface DurationTexts {
  seconds: string;
  minutes: string;
  hours: string;
}

/**
 * The total of the durations (seconds): under a minute in seconds ("59 秒"),
 * then in whole minutes ("5 分钟"), and from an hour "1 小时 10 分钟".
 */
export function formatTotalDuration(durations: readonly number[], texts: DurationTexts): string {
  const seconds = Math.round(durations.reduce((sum, d) => sum + (Number.isFinite(d) && d > 0 ? d : 0), 0));
  const unit = (count: number, forms: string) => `${count} ${pluralForm(forms, count)}`;
  if (seconds < 60) return unit(seconds, texts.seconds);
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return unit(minutes, texts.minutes);
  return `${unit(Math.floor(minutes / 60), texts.hours)} ${unit(minutes % 60, texts.minutes)}`;
}
