import type { TranslationTable } from "../../foundation/i18n/zhHans";

/** The host's answer (its own text) when this copy was not installed by the installer. */
const DEVELOPMENT_BUILD = "开发调试模式下不支持自动安装升级包";

/** Why Update Now failed, in the UI's language: the host's reason, or what a development build means. */
export function updateFailureText(error: string, texts: TranslationTable["update"]): string {
  return error.includes(DEVELOPMENT_BUILD) ? texts.cannotInstallHere : `${texts.updateFailed} ${error}`;
}

/** The text of a rejection of the host's update command. */
export function rejectionText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
