/** The texts the total time is formed from. */
export interface DurationTexts {
  minutes: string;
  hours: string;
}

/** The total of the durations (seconds) in whole minutes: "5 分钟", or "1 小时 10 分钟" from an hour. */
export function formatTotalDuration(durations: readonly number[], texts: DurationTexts): string {
  const seconds = durations.reduce((sum, d) => sum + (Number.isFinite(d) && d > 0 ? d : 0), 0);
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} ${texts.minutes}`;
  return `${Math.floor(minutes / 60)} ${texts.hours} ${minutes % 60} ${texts.minutes}`;
}
