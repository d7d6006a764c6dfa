import { CircleCheck, TriangleAlert } from "lucide-react";
import { keySystemLabel, type PlaybackCapability, type PlaybackNextStep } from "../../engine/playbackCapability";
import { formatStatus } from "../../foundation/i18n/formatStatus";
import { useLocale } from "../../foundation/i18n/useLocale";

type SettingsTexts = ReturnType<typeof useLocale>["t"]["settings"];

const SOURCE_TEXTS: Record<string, keyof SettingsTexts> = {
  setting: "playbackSourceSetting",
  chrome: "playbackSourceChrome",
  chromium: "playbackSourceChromium",
  "chrome-flatpak": "playbackSourceChromeFlatpak",
  "chromium-flatpak": "playbackSourceChromiumFlatpak",
  firefox: "playbackSourceFirefox",
  "chrome-install": "playbackSourceChromeInstall",
};

const STEP_TEXTS: Record<PlaybackNextStep, keyof SettingsTexts> = {
  none: "playbackStepNone",
  installCdm: "playbackStepInstallCdm",
  useChromium: "playbackStepUseChromium",
  cdmDidNotLoad: "playbackStepCdmDidNotLoad",
};

function Row({ name, value, detail }: { name: string; value: string; detail?: string }) {
  return (
    <div className="flex gap-3 py-1 text-xs">
      <dt className="w-28 shrink-0 text-fg-muted">{name}</dt>
      <dd className="min-w-0 flex-1 text-fg">
        {value}
        {detail && <span className="block truncate font-mono text-[11px] text-fg-muted" title={detail}>{detail}</span>}
      </dd>
    </div>
  );
}

/** The sound card's account of what plays: engine, key system, the CDM found, full length or previews and the next step. */
export function PlaybackCapabilityBlock({ capability }: { capability: PlaybackCapability }) {
  const { t } = useLocale();
  const s = t.settings;
  const { webEngine, keySystem, cdm, fullLength, nextStep } = capability;
  const engine = webEngine === "chromium" ? "Chromium (Qt WebEngine)" : webEngine === "webkitgtk" ? "WebKitGTK" : s.playbackEngineBrowser;
  const source = cdm ? (SOURCE_TEXTS[cdm.source] ? s[SOURCE_TEXTS[cdm.source]] : cdm.source) : "";
  return (
    <div data-testid="playback-capability" className="mb-4 rounded-xl border border-divider p-4">
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-sm font-semibold text-fg">{s.playbackTitle}</span>
        <span
          className={`inline-flex items-center gap-1 rounded-full px-2.5 py-0.5 text-xs font-semibold ${
            fullLength ? "bg-emerald-500/15 text-emerald-600 dark:text-emerald-400" : "bg-amber-500/15 text-amber-600 dark:text-amber-400"
          }`}
        >
          {fullLength ? <CircleCheck className="size-3" /> : <TriangleAlert className="size-3" />}
          {fullLength ? s.playbackFullLength : s.playbackPreviewsOnly}
        </span>
      </div>
      <dl className="mt-2">
        <Row name={s.playbackEngine} value={engine} />
        <Row name={s.playbackKeySystem} value={keySystem ? keySystemLabel(keySystem) : s.playbackNone} />
        <Row
          name={s.playbackCdm}
          value={cdm ? formatStatus({ key: "playbackCdmFrom", params: { version: cdm.version || "?", source } }, s) : s.playbackCdmNotFound}
          detail={cdm?.library}
        />
      </dl>
      <p className="mt-2 text-xs leading-relaxed text-fg-muted">{s[STEP_TEXTS[nextStep]]}</p>
    </div>
  );
}
