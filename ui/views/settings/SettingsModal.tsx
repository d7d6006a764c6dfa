import { useEffect, useState, type ReactNode } from "react";
import {
  AudioLines,
  Check,
  CircleCheck,
  FileKey,
  Info,
  Languages,
  Loader2,
  LogOut,
  Moon,
  Palette,
  Settings,
  Sun,
  TriangleAlert,
  UserRound,
  X,
} from "lucide-react";
import { detectSystemSampleRate, getSampleRateInfo, openSoundSettings, type SampleRateInfo } from "../../engine/audioService";
import { OwnKeyPanel } from "../../engine/OwnKeyPanel";
import type { PlaybackCapability } from "../../engine/playbackCapability";
import { AppPreferences, type ThemeMode } from "../../foundation/appPreferences";
import { toast } from "../../foundation/components/toast";
import { APP_NAME, APP_VERSION } from "../../foundation/config";
import { hostPlatform } from "../../foundation/bridge";
import { applyUpdate, checkForUpdates } from "../../foundation/hostCommands";
import { useLocale } from "../../foundation/i18n/useLocale";
import { AppIcon } from "../../foundation/components/AppIcon";
import { Switch } from "../common/Switch";
import { AudioQualitySetting } from "./AudioQualitySetting";
import { updateFailureText } from "./updateFailure";

/** The host's answer when the system has no sound settings program. */
const NO_SOUND_SETTINGS = "no sound settings application is installed";
import { PlaybackCapabilityBlock } from "./PlaybackCapabilityBlock";
import { openReleasePage, useReleasePage } from "./useReleasePage";
import { DesktopCard } from "./DesktopCard";
import { ScrobblingCard } from "./ScrobblingCard";
import { useUpdateCheck } from "./useUpdateCheck";

export interface SettingsModalProps {
  isOpen: boolean;
  onClose: () => void;
  headroomEnabled: boolean;
  onToggleHeadroom: (enabled: boolean) => void;
  isAuthorized: boolean;
  storefrontId: string;
  userToken: string | null;
  onApplyToken: (token: string) => Promise<void>;
  onClearAuth: () => void;
  onOpenAuthWeb: () => void;
  /** Given inside the shell: the own MusicKit key, desktop and scrobbling sections, and what makes the engine take its new developer token. */
  onOwnKeyChanged?: () => Promise<void>;
  /** What the engine can play, shown in the sound card. */
  playback?: PlaybackCapability;
}

const UPDATE_ACTIONS = { checkForUpdates, applyUpdate };

function maskToken(token: string): string {
  return `${token.slice(0, 10)}...${token.slice(-10)}`;
}

function Card({ icon, title, aside, children }: { icon: ReactNode; title: string; aside?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-2xl border border-divider bg-section p-5">
      <div className="mb-4 flex items-center gap-2.5">
        <span className="flex size-7 items-center justify-center rounded-lg bg-brand-soft text-brand">{icon}</span>
        <h3 className="text-sm font-semibold text-fg">{title}</h3>
        {aside && <div className="ml-auto">{aside}</div>}
      </div>
      {children}
    </section>
  );
}

function Choice({ selected, onSelect, children }: { selected: boolean; onSelect: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      onClick={onSelect}
      className={`relative flex flex-1 items-center gap-3 rounded-xl border px-4 py-3 text-left transition ${
        selected ? "border-brand-border bg-brand-soft" : "border-divider hover:bg-row-hover"
      }`}
    >
      {children}
      {selected && <Check className="ml-auto size-4 shrink-0 text-brand" />}
    </button>
  );
}

const buttonBase = "inline-flex items-center justify-center gap-2 rounded-xl px-4 py-2 text-sm font-semibold transition disabled:opacity-45";
const softButton = `${buttonBase} border border-divider text-fg hover:bg-row-hover`;
const brandButton = `${buttonBase} bg-brand-gradient text-white shadow-[0_8px_24px_-12px_#dd3558] hover:brightness-110`;

/** Language, theme, account, audio output, updates and debug mode; every change is stored at once. */
export function SettingsModal(props: SettingsModalProps) {
  const { isOpen, onClose, isAuthorized, storefrontId, userToken } = props;
  const { language, t, changeLanguage } = useLocale();
  // The sound texts name what the button and the headroom do on the host's platform.
  const onLinux = hostPlatform() === "linux";
  const update = useUpdateCheck(UPDATE_ACTIONS);
  const releasePage = useReleasePage(update.state === "has-update");
  const [tokenText, setTokenText] = useState("");
  const [applying, setApplying] = useState(false);
  const [theme, setTheme] = useState<ThemeMode>(AppPreferences.getThemeMode);
  const [debug, setDebug] = useState(AppPreferences.isDebugMode);
  const [wasOpen, setWasOpen] = useState(isOpen);
  // The sample-rate report (detecting opens an audio context) is built when
  // the dialog opens and again when the update state or the language
  // changes; the layout re-renders on every playback tick meanwhile.
  const reportKey = isOpen ? `${update.state}|${language}` : null;
  const [report, setReport] = useState<{ key: string | null; info: SampleRateInfo | null }>({ key: null, info: null });
  if (report.key !== reportKey) {
    setReport({ key: reportKey, info: reportKey === null ? null : getSampleRateInfo(detectSystemSampleRate(), language) });
  }

  // Opening re-reads what the dialog shows from the preferences; closing empties the token field.
  if (isOpen !== wasOpen) {
    setWasOpen(isOpen);
    if (isOpen) {
      setTheme(AppPreferences.getThemeMode());
      setDebug(AppPreferences.isDebugMode());
    } else {
      setTokenText("");
    }
  }

  // Closing cancels the update timers and returns to idle (a running update goes on).
  const resetUpdate = update.reset;
  useEffect(() => {
    if (!isOpen) resetUpdate();
  }, [isOpen, resetUpdate]);

  const sampleRate = report.info;
  if (!isOpen || !sampleRate) return null;

  const chooseTheme = (mode: ThemeMode) => {
    setTheme(mode);
    AppPreferences.setThemeMode(mode).catch((error: unknown) => console.warn("[SettingsModal setThemeMode]", error));
  };
  const chooseDebug = (on: boolean) => {
    setDebug(on);
    AppPreferences.setDebugMode(on).catch((error: unknown) => console.warn("[SettingsModal setDebugMode]", error));
  };
  const applyToken = async () => {
    const token = tokenText.trim();
    if (!token || applying) return;
    setApplying(true);
    try {
      await props.onApplyToken(token);
      setTokenText("");
    } catch (error) {
      console.error("[SettingsModal] 应用 Token 失败:", error);
    } finally {
      setApplying(false);
    }
  };

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-6 backdrop-blur-sm"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t.settings.title}
        className="flex w-full max-w-[672px] flex-col overflow-hidden rounded-3xl border border-divider bg-modal shadow-2xl"
      >
        <header className="flex items-center gap-3 border-b border-divider px-6 py-4">
          <Settings className="size-5 text-brand" />
          <h2 className="text-base font-semibold text-fg">{t.settings.title}</h2>
          <button
            type="button"
            onClick={onClose}
            aria-label={t.common.saveAndClose}
            className="ml-auto flex size-8 items-center justify-center rounded-full text-fg-muted transition hover:bg-row-hover hover:text-fg"
          >
            <X className="size-4" />
          </button>
        </header>

        <div className="max-h-[70vh] space-y-4 overflow-y-auto px-6 py-5">
          <Card icon={<Languages className="size-4" />} title={t.settings.language}>
            <div className="flex gap-3">
              <Choice selected={language === "zh-Hans"} onSelect={() => changeLanguage("zh-Hans")}>
                <span className="text-sm font-semibold text-fg">{t.settings.langZh}</span>
              </Choice>
              <Choice selected={language === "en"} onSelect={() => changeLanguage("en")}>
                <span className="text-sm font-semibold text-fg">{t.settings.langEn}</span>
              </Choice>
            </div>
          </Card>

          <Card icon={<Palette className="size-4" />} title={t.settings.appearanceTitle}>
            <div className="flex gap-3">
              {(
                [
                  ["light", Sun, t.settings.themeLight, t.settings.themeLightDesc],
                  ["dark", Moon, t.settings.themeDark, t.settings.themeDarkDesc],
                ] as const
              ).map(([mode, Icon, name, desc]) => (
                <Choice key={mode} selected={theme === mode} onSelect={() => chooseTheme(mode)}>
                  <Icon className="size-5 shrink-0 text-fg-secondary" />
                  <span className="min-w-0">
                    <span className="block text-sm font-semibold text-fg">{name}</span>
                    <span className="block truncate text-xs text-fg-muted">{desc}</span>
                  </span>
                </Choice>
              ))}
            </div>
          </Card>

          <Card
            icon={<UserRound className="size-4" />}
            title={t.settings.accountTitle}
            aside={
              isAuthorized ? (
                <span className="inline-flex items-center gap-1 rounded-full bg-emerald-500/15 px-2.5 py-1 text-xs font-semibold text-emerald-600 dark:text-emerald-400">
                  <Check className="size-3" />
                  {`${t.settings.authStatusAuthorized} [${storefrontId.toUpperCase()}]`}
                </span>
              ) : (
                <span className="rounded-full bg-input px-2.5 py-1 text-xs font-semibold text-fg-muted">
                  {t.settings.authStatusUnauthorized}
                </span>
              )
            }
          >
            <div className="flex items-center gap-3 rounded-xl bg-input px-4 py-2.5">
              <span className="min-w-0 flex-1 truncate font-mono text-xs text-fg-muted">
                {isAuthorized && userToken ? maskToken(userToken) : t.settings.tokenPlaceholder}
              </span>
              {isAuthorized ? (
                <button type="button" className={softButton} onClick={props.onClearAuth}>
                  <LogOut className="size-4" />
                  {t.settings.clearAuth}
                </button>
              ) : (
                <button type="button" className={brandButton} onClick={props.onOpenAuthWeb}>
                  {t.settings.openAuthWeb}
                </button>
              )}
            </div>
            <div className="mt-3 flex gap-2">
              <input
                type="text"
                value={tokenText}
                onChange={(e) => setTokenText(e.target.value)}
                placeholder={t.settings.tokenPlaceholder}
                aria-label={t.settings.tokenPlaceholder}
                className="min-w-0 flex-1 rounded-xl border border-divider bg-input px-3 py-2 font-mono text-xs text-fg outline-none focus:border-brand-border"
              />
              <button
                type="button"
                className={brandButton}
                disabled={!tokenText.trim() || applying}
                onClick={() => void applyToken()}
              >
                {applying && <Loader2 className="size-4 animate-spin" />}
                {t.settings.applyToken}
              </button>
            </div>
          </Card>

          {props.onOwnKeyChanged && (
            <Card icon={<FileKey className="size-4" />} title={t.ownKey.title}>
              <OwnKeyPanel onChanged={props.onOwnKeyChanged} />
            </Card>
          )}

          <Card icon={<AudioLines className="size-4" />} title={t.settings.audioTitle}>
            {props.playback && <PlaybackCapabilityBlock capability={props.playback} />}
            <div className="rounded-xl border border-divider p-4">
              <div className="flex flex-wrap items-center gap-2">
                <span className="text-sm font-semibold text-fg">{t.settings.sampleRateTitle}</span>
                <span
                  data-testid="sample-rate-badge"
                  className={`inline-flex items-center gap-1 rounded-full px-2.5 py-0.5 text-xs font-semibold ${
                    sampleRate.isOptimal
                      ? "bg-emerald-500/15 text-emerald-600 dark:text-emerald-400"
                      : "bg-amber-500/15 text-amber-600 dark:text-amber-400"
                  }`}
                >
                  {sampleRate.isOptimal ? <CircleCheck className="size-3" /> : <TriangleAlert className="size-3" />}
                  {sampleRate.label}
                </span>
              </div>
              <p className="mt-2 text-xs leading-relaxed text-fg-muted">{sampleRate.description}</p>
              <button
                type="button"
                className={`${softButton} mt-3`}
                onClick={() =>
                  openSoundSettings().catch((error: unknown) => {
                    console.error("打开声音控制面板失败:", error);
                    toast.error(
                      String(error).includes(NO_SOUND_SETTINGS) ? t.settings.noSoundPanel : t.settings.soundPanelFailed,
                    );
                  })
                }
              >
                {onLinux ? t.settings.openSoundPanelLinux : t.settings.openSoundPanel}
              </button>
            </div>
            <div className="mt-4 flex items-center gap-4">
              <div className="min-w-0 flex-1">
                <p className="text-sm font-semibold text-fg">{t.settings.headroomTitle}</p>
                <p className="mt-1 text-xs leading-relaxed text-fg-muted">
                  {onLinux ? t.settings.headroomDescLinux : t.settings.headroomDesc}
                </p>
              </div>
              <Switch
                checked={props.headroomEnabled}
                onChange={(next) => props.onToggleHeadroom(next)}
                label={t.settings.headroomTitle}
              />
            </div>
            <AudioQualitySetting />
          </Card>

          {props.onOwnKeyChanged && <DesktopCard />}
          {props.onOwnKeyChanged && <ScrobblingCard />}

          <Card icon={<Info className="size-4" />} title={`${t.settings.aboutTitle} ${APP_NAME}`}>
            <div className="flex items-center gap-3">
              <AppIcon className="size-10" />
              <div className="min-w-0 flex-1">
                <p className="text-sm font-semibold text-fg">{APP_NAME}</p>
                <p className="font-mono text-xs text-fg-muted">v{APP_VERSION}</p>
              </div>
              <UpdateControl update={update} t={t.settings} />
            </div>
            {(update.state === "has-update" || update.state === "updating") && (
              <div className="mt-4 flex items-center gap-3 rounded-xl border border-brand-border bg-brand-soft px-4 py-3">
                {update.state === "has-update" ? (
                  <>
                    <div className="flex-1">
                      <p className="text-sm font-semibold text-fg">
                        {t.settings.updateAvailablePrefix}
                        {update.version}
                      </p>
                      {releasePage && <p className="mt-1 text-xs text-fg-muted">{t.update.packageDesc}</p>}
                      {update.applyError && (
                        <p data-testid="update-error" className="mt-1 text-xs text-fg-secondary">
                          {updateFailureText(update.applyError, t.update)}
                        </p>
                      )}
                    </div>
                    {releasePage ? (
                      <button type="button" className={brandButton} onClick={() => openReleasePage(releasePage)}>
                        {t.update.openReleasePage}
                      </button>
                    ) : (
                      <button type="button" className={brandButton} onClick={() => void update.upgrade()}>
                        {t.settings.upgradeNow}
                      </button>
                    )}
                  </>
                ) : (
                  <span className="flex items-center gap-2 text-sm text-fg">
                    <Loader2 className="size-4 animate-spin text-brand" />
                    {t.settings.downloadingUpdate}
                  </span>
                )}
              </div>
            )}
            <div className="mt-4 flex items-center justify-between border-t border-divider pt-4">
              <span className="text-sm font-semibold text-fg">{t.settings.debugMode}</span>
              <Switch checked={debug} onChange={chooseDebug} label={t.settings.debugMode} />
            </div>
          </Card>
        </div>

        <footer className="flex justify-end border-t border-divider px-6 py-4">
          <button type="button" className={brandButton} onClick={onClose}>
            {t.common.saveAndClose}
          </button>
        </footer>
      </div>
    </div>
  );
}

type SettingsTexts = ReturnType<typeof useLocale>["t"]["settings"];

function UpdateControl({ update, t }: { update: ReturnType<typeof useUpdateCheck>; t: SettingsTexts }) {
  const check = () => void update.check();
  switch (update.state) {
    case "checking":
      return (
        <span className="flex items-center gap-2 text-sm text-fg-muted">
          <Loader2 className="size-4 animate-spin text-brand" />
          {t.checkingUpdate}
        </span>
      );
    case "up-to-date":
      return (
        <button type="button" className={`${buttonBase} bg-emerald-500/15 text-emerald-600 dark:text-emerald-400`} onClick={check}>
          <CircleCheck className="size-4" />
          {t.upToDate}
        </button>
      );
    case "error":
      return (
        <button type="button" className={`${buttonBase} bg-rose-500/15 text-rose-600 dark:text-rose-400`} onClick={check}>
          <TriangleAlert className="size-4" />
          {t.checkUpdateFailed}
        </button>
      );
    case "has-update":
    case "updating":
      return null;
    default:
      return (
        <button type="button" className={softButton} onClick={check}>
          {t.checkUpdate}
        </button>
      );
  }
}
