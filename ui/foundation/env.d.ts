/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_FENWA_TOKEN_SERVICE_BASE?: string;
  readonly VITE_FENWA_API_BASE?: string;
  readonly VITE_FENWA_MUSICKIT_SCRIPT_URL?: string;
  readonly VITE_FENWA_APP_KEY?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
