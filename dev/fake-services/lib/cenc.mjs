// Common Encryption ("cenc" scheme, AES-128-CTR, whole samples) of a clear
// fragmented MP4 audio file as ffmpeg writes it: the sample entry becomes
// "enca" with its protection scheme (sinf: frma, schm, tenc), the movie gains
// a common-system pssh naming the key id, and each fragment's samples are
// encrypted in place with their 8-byte IVs in senc, saiz and saio boxes.
//
// Debian's ffmpeg (5.1) encrypts only unfragmented files: with fragments it
// writes the sample IVs nowhere, and Media Source Extensions need fragments.

import { createCipheriv } from "node:crypto";

const COMMON_SYSTEM_ID = Buffer.from("1077efecc0b24d02ace33c1e52e2fb4b", "hex");
const IV_SIZE = 8;
const TFHD_DEFAULT_BASE_IS_MOOF = 0x20000;
const TFHD_DEFAULT_SAMPLE_SIZE = 0x10;
const TRUN_DATA_OFFSET = 0x1;

function readBoxes(buffer) {
  const boxes = [];
  let offset = 0;
  while (offset + 8 <= buffer.length) {
    let size = buffer.readUInt32BE(offset);
    let header = 8;
    if (size === 1) {
      size = Number(buffer.readBigUInt64BE(offset + 8));
      header = 16;
    } else if (size === 0) {
      size = buffer.length - offset;
    }
    if (size < header || offset + size > buffer.length) throw new Error(`broken MP4 box at ${offset}`);
    const type = buffer.toString("latin1", offset + 4, offset + 8);
    boxes.push({ type, raw: buffer.subarray(offset, offset + size), body: buffer.subarray(offset + header, offset + size) });
    offset += size;
  }
  return boxes;
}

const u8 = (value) => Buffer.from([value]);
function u32(value) {
  const bytes = Buffer.alloc(4);
  bytes.writeUInt32BE(value);
  return bytes;
}

function box(type, ...parts) {
  const body = Buffer.concat(parts);
  return Buffer.concat([u32(8 + body.length), Buffer.from(type, "latin1"), body]);
}

const fullBox = (type, version, flags, ...parts) => box(type, u32(((version << 24) | flags) >>> 0), ...parts);

function protectionScheme(kid) {
  return box(
    "sinf",
    box("frma", Buffer.from("mp4a", "latin1")),
    fullBox("schm", 0, 0, Buffer.from("cenc", "latin1"), u32(0x10000)),
    box("schi", fullBox("tenc", 0, 0, Buffer.from([0, 0, 1, IV_SIZE]), kid)),
  );
}

/** The movie box with every AAC sample entry marked as encrypted under `kid`. */
function protectMovie(moov, kid) {
  const rewrite = (b) => {
    if (b.type === "stsd") {
      const entries = readBoxes(b.body.subarray(8)).map((entry) =>
        entry.type === "mp4a" ? box("enca", entry.body, protectionScheme(kid)) : entry.raw,
      );
      return box("stsd", b.body.subarray(0, 8), ...entries);
    }
    if (["trak", "mdia", "minf", "stbl"].includes(b.type)) return box(b.type, ...readBoxes(b.body).map(rewrite));
    return b.raw;
  };
  const pssh = fullBox("pssh", 1, 0, COMMON_SYSTEM_ID, u32(1), kid, u32(0));
  return box("moov", ...readBoxes(moov.body).map(rewrite), pssh);
}

/** The sizes of a track fragment's samples and the place of its trun's data offset. */
function readFragmentRun(traf) {
  const children = readBoxes(traf.body);
  const tfhd = children.find((b) => b.type === "tfhd");
  const runs = children.filter((b) => b.type === "trun");
  if (!tfhd || runs.length !== 1) throw new Error("a track fragment needs one tfhd and one trun");
  const tfhdFlags = tfhd.body.readUInt32BE(0) & 0xffffff;
  if (!(tfhdFlags & TFHD_DEFAULT_BASE_IS_MOOF)) throw new Error("fragments must address their data from the moof");
  let at = 8; // version and flags, track id
  for (const flag of [0x1, 0x2, 0x8]) if (tfhdFlags & flag) at += flag === 0x1 ? 8 : 4;
  const defaultSize = tfhdFlags & TFHD_DEFAULT_SAMPLE_SIZE ? tfhd.body.readUInt32BE(at) : 0;

  const trun = runs[0].body;
  const flags = trun.readUInt32BE(0) & 0xffffff;
  if (!(flags & TRUN_DATA_OFFSET)) throw new Error("a trun needs a data offset");
  const count = trun.readUInt32BE(4);
  const dataOffset = trun.readInt32BE(8);
  let offset = 12 + (flags & 0x4 ? 4 : 0);
  const fieldsBefore = flags & 0x100 ? 4 : 0;
  const perSample = [0x100, 0x200, 0x400, 0x800].reduce((n, flag) => n + (flags & flag ? 4 : 0), 0);
  const sizes = [];
  for (let i = 0; i < count; i += 1, offset += perSample) {
    sizes.push(flags & 0x200 ? trun.readUInt32BE(offset + fieldsBefore) : defaultSize);
  }
  return { children, trun: runs[0], dataOffset, sizes };
}

/**
 * Encrypts a clear fragmented MP4 (one AAC track) under `key` (16 bytes) with
 * key id `kid` (16 bytes). Returns the encrypted file.
 */
export function encryptFragmentedMp4(file, { kid, key }) {
  const top = readBoxes(file);
  const out = [];
  let sampleNumber = 0n;
  for (let i = 0; i < top.length; i += 1) {
    const b = top[i];
    if (b.type === "moov") {
      out.push(protectMovie(b, kid));
      continue;
    }
    if (b.type !== "moof") {
      out.push(b.raw);
      continue;
    }
    const mdat = top[i + 1];
    if (mdat?.type !== "mdat") throw new Error("a moof must be followed by its mdat");
    const moofChildren = readBoxes(b.body);
    const trafs = moofChildren.filter((c) => c.type === "traf");
    if (trafs.length !== 1) throw new Error("a fragment needs exactly one track fragment");
    const run = readFragmentRun(trafs[0]);

    const data = Buffer.from(mdat.body);
    const ivs = [];
    let at = run.dataOffset - b.raw.length - (mdat.raw.length - mdat.body.length);
    for (const size of run.sizes) {
      const iv = Buffer.alloc(IV_SIZE);
      iv.writeBigUInt64BE(sampleNumber);
      sampleNumber += 1n;
      ivs.push(iv);
      const cipher = createCipheriv("aes-128-ctr", key, Buffer.concat([iv, Buffer.alloc(16 - IV_SIZE)]));
      const sample = data.subarray(at, at + size);
      cipher.update(sample).copy(sample);
      at += size;
    }

    const senc = fullBox("senc", 0, 0, u32(ivs.length), ...ivs);
    const saiz = fullBox("saiz", 0, 0, u8(IV_SIZE), u32(ivs.length));
    const before = moofChildren.slice(0, moofChildren.indexOf(trafs[0])).reduce((n, c) => n + c.raw.length, 0);
    const trafBody = run.children.reduce((n, c) => n + c.raw.length, 0);
    const firstIv = 8 + before + 8 + trafBody + 16; // senc's header, version and flags, count
    const saio = fullBox("saio", 0, 0, u32(1), u32(firstIv));
    const added = senc.length + saiz.length + saio.length;

    const children = run.children.map((c) => {
      if (c !== run.trun) return c.raw;
      const trun = Buffer.from(c.raw);
      trun.writeInt32BE(run.dataOffset + added, c.raw.length - c.body.length + 8);
      return trun;
    });
    const traf = box("traf", ...children, senc, saiz, saio);
    out.push(box("moof", ...moofChildren.map((c) => (c === trafs[0] ? traf : c.raw))));
    out.push(Buffer.concat([mdat.raw.subarray(0, mdat.raw.length - mdat.body.length), data]));
    i += 1;
  }
  return Buffer.concat(out);
}
