/**
 * Sign-in deep links: `fenwa:` URLs carrying a "token" query parameter and
 * the "state" of the sign-in started here (signInState.ts). A link no sign-in
 * asked for (a web page can open any `fenwa:` link) is refused with a notice.
 */
import { toast } from "./components/toast";
import { getPendingDeepLinks, onDeepLink } from "./hostEvents";
import { resolveLanguage, translations } from "./i18n/language";
import { takeSignInState } from "./signInState";

export type SetUserToken = (token: string) => Promise<unknown>;

/**
 * Signs in with the link's token when it is a `fenwa:` link with a non-empty
 * one and the pending sign-in's state; ignores any other URL.
 */
export async function handleDeepLink(url: string, setUserToken: SetUserToken): Promise<void> {
  try {
    const parsed = new URL(url);
    if (parsed.protocol !== "fenwa:") return;
    const token = parsed.searchParams.get("token");
    if (!token) return;
    if (!(await takeSignInState(parsed.searchParams.get("state")))) {
      console.warn("[DeepLink] 已拒绝未发起登录的链接 (a sign-in link no sign-in asked for)");
      toast.warning(translations[resolveLanguage()].auth.unaskedLink);
      return;
    }
    await setUserToken(token);
  } catch (error) {
    console.error("Deep Link 解析异常:", error);
  }
}

function handleAll(urls: unknown, setUserToken: SetUserToken): void {
  if (!Array.isArray(urls)) return;
  for (const url of urls) void handleDeepLink(String(url), setUserToken);
}

/**
 * Subscribes to deep links delivered while running, then handles the links the
 * process was started with. Resolves to the unsubscribe function, or null when
 * subscribing failed (outside the shell it always does, with a warning).
 */
export async function startDeepLinkHandling(setUserToken: SetUserToken): Promise<(() => void) | null> {
  let unsubscribe: (() => void) | null = null;
  try {
    unsubscribe = await onDeepLink((urls) => handleAll(urls, setUserToken));
  } catch (error) {
    console.warn("[DeepLink] 注册 onOpenUrl 失败:", error);
  }
  try {
    handleAll(await getPendingDeepLinks(), setUserToken);
  } catch (error) {
    console.warn("[DeepLink] getCurrent 失败:", error);
  }
  return unsubscribe;
}
