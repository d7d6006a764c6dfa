// Generates short, pleasant, non-DRM audio: a music-box arpeggio over a major
// chord, as 16-bit mono PCM in a WAV container. Each seed gives another key.

const SAMPLE_RATE = 22050;
const NOTE_SECONDS = 0.4;
const CHORD = [0, 4, 7, 12, 16, 12, 7, 4]; // semitones above the root

function wavHeader(dataBytes) {
  const header = Buffer.alloc(44);
  header.write("RIFF", 0, "ascii");
  header.writeUInt32LE(36 + dataBytes, 4);
  header.write("WAVE", 8, "ascii");
  header.write("fmt ", 12, "ascii");
  header.writeUInt32LE(16, 16); // fmt chunk size
  header.writeUInt16LE(1, 20); // PCM
  header.writeUInt16LE(1, 22); // mono
  header.writeUInt32LE(SAMPLE_RATE, 24);
  header.writeUInt32LE(SAMPLE_RATE * 2, 28); // byte rate
  header.writeUInt16LE(2, 32); // block align
  header.writeUInt16LE(16, 34); // bits per sample
  header.write("data", 36, "ascii");
  header.writeUInt32LE(dataBytes, 40);
  return header;
}

/** A WAV file of `seconds` length; `seed` (an integer) picks the key. */
export function makeToneWav(seconds, seed) {
  const total = Math.round(seconds * SAMPLE_RATE);
  const data = Buffer.alloc(total * 2);
  const root = 220 * 2 ** ((Math.abs(seed) % 12) / 12);
  const noteLength = Math.round(NOTE_SECONDS * SAMPLE_RATE);
  const fadeOut = Math.min(total, Math.round(0.3 * SAMPLE_RATE));
  for (let i = 0; i < total; i += 1) {
    const note = Math.floor(i / noteLength);
    const t = (i % noteLength) / SAMPLE_RATE;
    const freq = root * 2 ** (CHORD[note % CHORD.length] / 12);
    const envelope = Math.min(1, t / 0.005) * Math.exp(-t * 6);
    const voice =
      Math.sin(2 * Math.PI * freq * t) + 0.3 * Math.sin(4 * Math.PI * freq * t) + 0.1 * Math.sin(6 * Math.PI * freq * t);
    const tail = i >= total - fadeOut ? (total - i) / fadeOut : 1;
    data.writeInt16LE(Math.round(voice * envelope * tail * 0.35 * 32767 * 0.7), i * 2);
  }
  return Buffer.concat([wavHeader(data.length), data]);
}

/** The seed of a fixture song's tone (its key follows the last digits of its id). */
export function toneSeed(song) {
  return Number(song.id.slice(-4));
}
