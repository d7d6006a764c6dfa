/** "prefix N suffix" with the space after the prefix only when there is one ("共 12 首歌曲", "12 songs"). */
export function countText(prefix: string, count: number, suffix: string): string {
  return `${prefix ? `${prefix} ` : ""}${count} ${suffix}`;
}
