/** Loads and decodes an image off screen. `cancel` drops it; its promise then never settles. */
export function preload(src: string): { ready: Promise<HTMLImageElement>; cancel: () => void } {
  const image = new Image();
  let cancelled = false;
  const ready = new Promise<HTMLImageElement>((resolve, reject) => {
    const settle = (ok: boolean) => {
      if (cancelled) return;
      if (ok) resolve(image);
      else reject(new Error(`图片加载失败: ${src}`));
    };
    if (typeof image.decode === "function") {
      image.src = src;
      image.decode().then(
        () => settle(true),
        () => settle(false),
      );
    } else {
      image.onload = () => settle(true);
      image.onerror = () => settle(false);
      image.src = src;
    }
  });
  return {
    ready,
    cancel: () => {
      cancelled = true;
      image.onload = null;
      image.onerror = null;
      image.src = "";
    },
  };
}
