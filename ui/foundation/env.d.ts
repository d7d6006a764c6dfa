/// <reference types="vite/client" />

/** The application's name and version, set by the build from identity.json. */
declare const __APP_NAME__: string;
declare const __APP_VERSION__: string;

interface ImportMetaEnv {
  readonly VITE_FENWA_TOKEN_SERVICE_BASE?: string;
  readonly VITE_FENWA_API_BASE?: string;
  readonly VITE_FENWA_MUSICKIT_SCRIPT_URL?: string;
  readonly VITE_FENWA_APP_KEY?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
