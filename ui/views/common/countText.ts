const ENGLISH_PLURALS = new Intl.PluralRules("en");

/**
 * The word of `forms` for `count`: a text holds one form ("首歌曲") or, in
 * English, the singular and the plural apart by "|" ("song|songs").
 */
export function pluralForm(forms: string, count: number): string {
  const [one, other] = forms.split("|");
  if (other === undefined) return one;
  return ENGLISH_PLURALS.select(count) === "one" ? one : other;
}

/** "prefix N suffix" with the space after the prefix only when there is one ("共 12 首歌曲", "1 song"). */
export function countText(prefix: string, count: number, suffix: string): string {
  return `${prefix ? `${prefix} ` : ""}${count} ${pluralForm(suffix, count)}`;
}
