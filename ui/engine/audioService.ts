// The system's output sample rate against the 44.1 kHz of the music streams,
// and the way to the system's sound settings.

import type { Language } from "../foundation/i18n/language";

export { openSoundSettings } from "../foundation/hostCommands";

export const STREAM_SAMPLE_RATE = 44100;

export interface SampleRateInfo {
  rate: number;
  isOptimal: boolean;
  label: string;
  description: string;
}

type AudioContextType = new () => { sampleRate: number; close(): Promise<void> };

/** The output sample rate in Hz; 44100 where no audio context can be made. */
export function detectSystemSampleRate(): number {
  if (typeof window === "undefined") return STREAM_SAMPLE_RATE;
  const scope = window as unknown as { AudioContext?: AudioContextType; webkitAudioContext?: AudioContextType };
  const Context = scope.AudioContext ?? scope.webkitAudioContext;
  if (!Context) return STREAM_SAMPLE_RATE;
  try {
    const context = new Context();
    const rate = context.sampleRate;
    context.close().catch(() => undefined);
    return rate;
  } catch (error) {
    console.warn("[AudioService detectSystemSampleRate error]", error);
    return STREAM_SAMPLE_RATE;
  }
}

const TEXTS = {
  "zh-Hans": {
    optimalLabel: "44.1 kHz (最佳直通)",
    optimalDescription: "声卡与 Apple Music 官方源采样率 1:1 保持一致，避免产生非整数倍重采样失真。",
    resamplingSuffix: " kHz (存在重采样)",
    resamplingDescription:
      "Windows 正在对 44.1kHz 的音乐进行非整数倍软件重采样。建议点击下方按钮打开系统设置，将默认格式调整为 24位/44,100Hz。",
  },
  en: {
    optimalLabel: "44.1 kHz (Bit-perfect Direct)",
    optimalDescription:
      "Sound card sample rate matches Apple Music 44.1kHz stream 1:1, avoiding non-integer resampling distortion.",
    resamplingSuffix: " kHz (Resampling Active)",
    resamplingDescription:
      "Windows is resampling 44.1kHz audio. We recommend clicking the button below to open sound settings and set format to 24-bit/44,100Hz.",
  },
} as const;

export function getSampleRateInfo(rate: number, language: Language = "zh-Hans"): SampleRateInfo {
  const texts = TEXTS[language === "en" ? "en" : "zh-Hans"];
  if (rate === STREAM_SAMPLE_RATE) {
    return { rate, isOptimal: true, label: texts.optimalLabel, description: texts.optimalDescription };
  }
  return {
    rate,
    isOptimal: false,
    label: `${(rate / 1000).toFixed(1)}${texts.resamplingSuffix}`,
    description: texts.resamplingDescription,
  };
}
