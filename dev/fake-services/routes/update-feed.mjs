// The maker's update feed, each platform's channel under "/fenwa/<channel>":
// the manifest "releases.<channel>.json" offering `options.updateVersion` (a full
// and a delta package) beside the running version's full package, and the
// package files it names. The services hand out the channel of the platform
// they run on; a Windows build run through Wine reads "win".
// With `options.windowsInstaller` (a file) the "win" channel's newest full
// package is that real installer, named "Fenwa-Setup-<version>.exe";
// `options.damagedPackages` serves every package with one byte changed (the
// manifest keeps the true checksums). The manifest's last query is kept in
// `state.lastFeedQuery`.

import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { sendBuffer, sendError, sendJson } from "../lib/respond.mjs";

export const CHANNELS = ["linux", "win"];
export const CHANNEL = process.platform === "win32" ? "win" : "linux";
export const feedPath = (channel) => `/fenwa/${channel}`;
export const FEED_PATH = feedPath(CHANNEL);
const PACKAGE_ID = "com.quelmint.fenwa";
const RUNNING_VERSION = "0.0.61";

function packageFile(ctx, channel, version, type) {
  if (channel === "win" && ctx.options.windowsInstaller && version === ctx.options.updateVersion && type === "Full") {
    return { fileName: `Fenwa-Setup-${version}.exe`, body: readFileSync(ctx.options.windowsInstaller) };
  }
  const fileName = `Fenwa-${version}-${type.toLowerCase()}.pkg`;
  return { fileName, body: Buffer.from(`Fenwa ${version} ${type} package of the offline feed\n`) };
}

function served(body, ctx) {
  if (!ctx.options.damagedPackages) return body;
  const damaged = Buffer.from(body);
  damaged[damaged.length >> 1] ^= 0xff;
  return damaged;
}

function asset(ctx, channel, version, type) {
  const { fileName, body } = packageFile(ctx, channel, version, type);
  const notes = `Fenwa ${version}`;
  return {
    PackageId: PACKAGE_ID,
    Version: version,
    Type: type,
    FileName: fileName,
    SHA1: createHash("sha1").update(body).digest("hex"),
    SHA256: createHash("sha256").update(body).digest("hex"),
    Size: body.length,
    NotesMarkdown: `# ${notes}`,
    NotesHtml: `<h1>${notes}</h1>`,
  };
}

function offered(ctx, channel) {
  const newest = ctx.options.updateVersion;
  return [asset(ctx, channel, RUNNING_VERSION, "Full"), asset(ctx, channel, newest, "Delta"), asset(ctx, channel, newest, "Full")];
}

export const routes = CHANNELS.flatMap((channel) => [
  {
    method: "GET",
    path: `${feedPath(channel)}/releases.${channel}.json`,
    handle(req, res, ctx) {
      ctx.state.lastFeedQuery = Object.fromEntries(ctx.query);
      sendJson(res, 200, { Assets: offered(ctx, channel) });
    },
  },
  {
    method: "GET",
    path: `${feedPath(channel)}/:file`,
    handle(req, res, ctx) {
      const wanted = offered(ctx, channel).find((a) => a.FileName === ctx.params.file);
      if (!wanted) return sendError(res, 404, "No such package");
      sendBuffer(req, res, served(packageFile(ctx, channel, wanted.Version, wanted.Type).body, ctx), "application/octet-stream");
    },
  },
]);
