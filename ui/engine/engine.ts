// The engine's single objects: the play queue model and the engine service.

import { toast } from "../foundation/components/toast";
import { dbGetSyncMeta, dbSetSyncMeta } from "../foundation/db";
import { formatStatus } from "../foundation/i18n/formatStatus";
import { resolveLanguage, translations } from "../foundation/i18n/language";
import { loadMusicKitScript } from "./musicKitSetup";
import { MusicKitService } from "./musicKitService";
import { PlaybackSessionManager } from "./playbackSession";
import { prepareWebViewEnvironment } from "./webViewEnvironment";

/** How long a recognised DRM failure stays on screen. */
const DRM_TOAST_MS = 10_000;

export const playbackSession = new PlaybackSessionManager({ read: dbGetSyncMeta, write: dbSetSyncMeta });

let service: MusicKitService | null = null;

/**
 * Prepares the web view, starts loading the SDK and creates the engine
 * service, once; later calls return the same service.
 */
export function startEngine(): MusicKitService {
  if (!service) {
    prepareWebViewEnvironment();
    loadMusicKitScript();
    service = new MusicKitService(playbackSession, {
      showDrmError: ({ summary, detail }) => toast.error(summary, { description: detail, duration: DRM_TOAST_MS }),
      showLicenceProblem: (status, problem) => {
        const texts = translations[resolveLanguage()].status;
        toast.error(formatStatus(status, texts), {
          description: problem.cause === "refused" ? texts.licenceRefusedHint : texts.keySystemFailedHint,
          duration: DRM_TOAST_MS,
        });
      },
    });
  }
  return service;
}
