// The maker's update feed, each platform's channel under "/fenwa/<channel>":
// the manifest "releases.<channel>.json" offering `options.updateVersion` (a full
// and a delta package) beside the running version's full package, and the
// package files it names. The services hand out the channel of the platform
// they run on; a Windows build run through Wine reads "win".

import { createHash } from "node:crypto";
import { sendBuffer, sendError, sendJson } from "../lib/respond.mjs";

export const CHANNELS = ["linux", "win"];
export const CHANNEL = process.platform === "win32" ? "win" : "linux";
export const feedPath = (channel) => `/fenwa/${channel}`;
export const FEED_PATH = feedPath(CHANNEL);
const PACKAGE_ID = "com.quelmint.fenwa";
const RUNNING_VERSION = "0.0.61";

function packageFile(version, type) {
  const fileName = `Fenwa-${version}-${type.toLowerCase()}.pkg`;
  return { fileName, body: Buffer.from(`Fenwa ${version} ${type} package of the offline feed\n`) };
}

function asset(version, type) {
  const { fileName, body } = packageFile(version, type);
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

function offered(ctx) {
  const newest = ctx.options.updateVersion;
  return [asset(RUNNING_VERSION, "Full"), asset(newest, "Delta"), asset(newest, "Full")];
}

export const routes = CHANNELS.flatMap((channel) => [
  {
    method: "GET",
    path: `${feedPath(channel)}/releases.${channel}.json`,
    handle(req, res, ctx) {
      sendJson(res, 200, { Assets: offered(ctx) });
    },
  },
  {
    method: "GET",
    path: `${feedPath(channel)}/:file`,
    handle(req, res, ctx) {
      const wanted = offered(ctx).find((a) => a.FileName === ctx.params.file);
      if (!wanted) return sendError(res, 404, "No such package");
      sendBuffer(req, res, packageFile(wanted.Version, wanted.Type).body, "application/octet-stream");
    },
  },
]);
