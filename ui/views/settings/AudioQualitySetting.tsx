import { useSyncExternalStore } from "react";
import { AppPreferences, type AudioQuality } from "../../foundation/appPreferences";
import { useLocale } from "../../foundation/i18n/useLocale";
import { preferenceStore } from "../../foundation/preferenceStore";

const subscribe = (listener: () => void) => preferenceStore.subscribe(listener);

/** The streams' bitrate, High or Standard; stored at once, and the running engine follows the store. */
export function AudioQualitySetting() {
  const { t } = useLocale();
  const quality = useSyncExternalStore(subscribe, AppPreferences.getAudioQuality);
  const choose = (next: AudioQuality) => {
    AppPreferences.setAudioQuality(next).catch((error: unknown) => console.warn("[Audio quality save error]", error));
  };
  const options: Array<{ value: AudioQuality; label: string }> = [
    { value: "high", label: t.settings.audioQualityHigh },
    { value: "standard", label: t.settings.audioQualityStandard },
  ];
  return (
    <div className="mt-4 flex items-center gap-4">
      <div className="min-w-0 flex-1">
        <p id="audio-quality-title" className="text-sm font-semibold text-fg">
          {t.settings.audioQualityTitle}
        </p>
        <p className="mt-1 text-xs leading-relaxed text-fg-muted">{t.settings.audioQualityDesc}</p>
      </div>
      <div role="group" aria-labelledby="audio-quality-title" className="flex shrink-0 rounded-xl border border-divider p-0.5">
        {options.map(({ value, label }) => (
          <button
            key={value}
            type="button"
            aria-pressed={quality === value}
            onClick={() => choose(value)}
            className={`rounded-lg px-3 py-1.5 text-xs font-semibold transition ${
              quality === value ? "bg-brand-soft text-brand" : "text-fg-muted hover:bg-row-hover"
            }`}
          >
            {label}
          </button>
        ))}
      </div>
    </div>
  );
}
