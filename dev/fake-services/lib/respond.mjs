// Small response helpers shared by every route module of the fake services.

export function sendJson(res, status, value, headers = {}) {
  const body = Buffer.from(JSON.stringify(value));
  res.writeHead(status, {
    "Content-Type": "application/json; charset=utf-8",
    "Content-Length": body.length,
    ...headers,
  });
  res.end(body);
}

export function sendText(res, status, text, contentType = "text/plain; charset=utf-8", headers = {}) {
  const body = Buffer.from(text);
  res.writeHead(status, { "Content-Type": contentType, "Content-Length": body.length, ...headers });
  res.end(body);
}

export function sendHtml(res, status, html) {
  sendText(res, status, html, "text/html; charset=utf-8");
}

/** An error answer shaped like the web API's `errors` list. */
export function sendError(res, status, title, headers = {}) {
  sendJson(res, status, { errors: [{ status: String(status), title }] }, headers);
}

/** Thrown by a route's helpers: the server answers it as the web API's error `status`. */
export class ApiError extends Error {
  constructor(status, title) {
    super(title);
    this.status = status;
  }
}

/**
 * Parses a single-range `Range` header against a body of `size` bytes.
 * Returns null when the header is absent or not a single byte range (the whole
 * body is then served), "unsatisfiable" for a range outside the body, or the
 * inclusive start and end.
 */
export function parseByteRange(header, size) {
  if (!header) return null;
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === "" && match[2] === "")) return null;
  let start;
  let end;
  if (match[1] === "") {
    const suffix = Number(match[2]);
    if (suffix === 0) return "unsatisfiable";
    start = Math.max(0, size - suffix);
    end = size - 1;
  } else {
    start = Number(match[1]);
    end = match[2] === "" ? size - 1 : Math.min(Number(match[2]), size - 1);
  }
  if (start >= size || start > end) return "unsatisfiable";
  return { start, end };
}

/** Serves a buffer with byte-range support (what media elements expect). */
export function sendBuffer(req, res, buffer, contentType) {
  const size = buffer.length;
  const range = parseByteRange(req.headers.range, size);
  const common = { "Content-Type": contentType, "Accept-Ranges": "bytes", "Cache-Control": "no-cache" };
  if (range === "unsatisfiable") {
    res.writeHead(416, { ...common, "Content-Range": `bytes */${size}` });
    res.end();
    return;
  }
  const { start, end } = range ?? { start: 0, end: size - 1 };
  const status = range ? 206 : 200;
  const headers = { ...common, "Content-Length": end - start + 1 };
  if (range) headers["Content-Range"] = `bytes ${start}-${end}/${size}`;
  res.writeHead(status, headers);
  res.end(req.method === "HEAD" ? undefined : buffer.subarray(start, end + 1));
}
