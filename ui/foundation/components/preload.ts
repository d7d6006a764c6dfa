/**
 * Loads and decodes an image off screen. `cancel` drops it; its promise then
 * never settles. `readable` asks for it with CORS, so that its pixels may be
 * read (for the blurred copies).
 */
export function preload(src: string, readable = false): { ready: Promise<HTMLImageElement>; cancel: () => void } {
  const image = new Image();
  if (readable) image.crossOrigin = "anonymous";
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

/**
 * Loads an artwork for blurring: with CORS first, so its pixels can be read;
 * where the server does not allow that, without, so it still shows (answered
 * with `readable` false).
 */
export function preloadArtwork(src: string): { ready: Promise<{ image: HTMLImageElement; readable: boolean }>; cancel: () => void } {
  let current = preload(src, true);
  let cancelled = false;
  const ready = current.ready.then(
    (image) => ({ image, readable: true }),
    () => {
      if (cancelled) return new Promise<never>(() => {});
      current = preload(src);
      return current.ready.then((image) => ({ image, readable: false }));
    },
  );
  return {
    ready,
    cancel: () => {
      cancelled = true;
      current.cancel();
    },
  };
}
