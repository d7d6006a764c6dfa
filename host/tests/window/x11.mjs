// A few requests of the X protocol over the test display's socket, to do to a
// window what a desktop does (another workspace, a window manager's hiding,
// moving it, its close button, another window over it) where there is no window
// manager on the display, and to read what a window manager would: its state and position.
import net from "node:net";

const WM_NAME = 39;
const pad4 = (n) => (n + 3) & ~3;

export async function connectX11(display) {
  const socket = net.connect(`/tmp/.X11-unix/X${display.replace(/^:/, "").split(".")[0]}`);
  let buffer = Buffer.alloc(0);
  let want = null; // { size(buffer) -> bytes or 0, resolve, reject }
  let ended = null; // why the connection is gone
  socket.on("data", (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    drain();
  });
  // A connection the server closes fails the request waiting on it (and every later one) by name,
  // instead of leaving it pending for ever.
  const end = (why) => {
    ended ??= why;
    const waiting = want;
    want = null;
    waiting?.reject(ended);
  };
  socket.on("error", (error) => end(new Error(`the X connection failed: ${error.message}`)));
  socket.on("close", () => end(new Error("the X server closed the connection")));
  function drain() {
    while (want) {
      const size = want.size(buffer);
      if (!size || buffer.length < size) return;
      const message = buffer.subarray(0, size);
      buffer = buffer.subarray(size);
      const { resolve } = want;
      want = null;
      resolve(message);
    }
  }
  const read = (size) =>
    new Promise((resolve, reject) => {
      if (ended) return reject(ended);
      want = { size, resolve, reject };
      drain();
    });
  // A reply or an error; events are not asked for.
  const reply = async () => {
    const message = await read((b) => (b.length < 32 ? 0 : b[0] === 1 ? 32 + 4 * b.readUInt32LE(4) : 32));
    if (message[0] === 0) throw new Error(`X error ${message[1]}`);
    return message;
  };
  await new Promise((resolve, reject) => {
    socket.once("connect", resolve);
    socket.once("close", () => reject(ended));
  });

  const setup = Buffer.alloc(12);
  setup.write("l", 0);
  setup.writeUInt16LE(11, 2);
  socket.write(setup);
  const accepted = await read((b) => (b.length < 8 ? 0 : 8 + 4 * b.readUInt16LE(6)));
  if (accepted[0] !== 1) throw new Error("the X server refused the connection");
  const vendorLength = accepted.readUInt16LE(24);
  const formats = accepted[29];
  const screen = 40 + pad4(vendorLength) + 8 * formats;
  const root = accepted.readUInt32LE(screen);
  const rootSize = [accepted.readUInt16LE(screen + 20), accepted.readUInt16LE(screen + 22)];
  const idBase = accepted.readUInt32LE(12);
  let lastId = 0;

  const request = (opcode, data) => {
    const head = Buffer.alloc(4);
    head[0] = opcode;
    head.writeUInt16LE(1 + data.length / 4, 2);
    socket.write(Buffer.concat([head, data]));
  };
  const words = (...values) => {
    const data = Buffer.alloc(4 * values.length);
    values.forEach((value, i) => data.writeUInt32LE(value >>> 0, 4 * i));
    return data;
  };
  // GetInputFocus: its reply says that every request before it was done.
  const sync = async () => {
    request(43, Buffer.alloc(0));
    await reply();
  };
  const atoms = new Map();
  const atom = async (name) => {
    if (!atoms.has(name)) {
      const text = Buffer.from(name);
      const data = Buffer.alloc(4 + pad4(text.length));
      data.writeUInt16LE(text.length, 0);
      text.copy(data, 4);
      request(16, data);
      atoms.set(name, (await reply()).readUInt32LE(8));
    }
    return atoms.get(name);
  };
  return {
    // The top-level window titled `title`.
    async windowNamed(title) {
      request(15, words(root));
      const tree = await reply();
      const count = tree.readUInt16LE(16);
      for (let i = 0; i < count; i++) {
        const window = tree.readUInt32LE(32 + 4 * i);
        request(20, words(window, WM_NAME, 0, 0, 256));
        const property = await reply();
        const name = property.subarray(32, 32 + property.readUInt32LE(16)).toString();
        if (name === title) return window;
      }
      return null;
    },
    async unmap(window) {
      request(10, words(window));
      await sync();
    },
    async map(window) {
      request(8, words(window));
      await sync();
    },
    // Whether the window is mapped and all its ancestors are.
    async isViewable(window) {
      request(3, words(window));
      return (await reply())[26] === 2;
    },
    // Whether the window's property `name`, a list of atoms, holds the atom `value`.
    async listsAtom(window, name, value) {
      request(20, words(window, await atom(name), 4, 0, 64));
      const property = await reply();
      const wanted = await atom(value);
      return Array.from({ length: property.readUInt32LE(16) }, (_, i) => property.readUInt32LE(32 + 4 * i)).includes(wanted);
    },
    // The window's top left corner on the screen.
    async position(window) {
      request(40, words(window, root, 0));
      const translated = await reply();
      return { x: translated.readInt16LE(12), y: translated.readInt16LE(14) };
    },
    async move(window, x, y) {
      request(12, words(window, 0x3, x, y));
      await sync();
    },
    // What a window manager sends when the window's close button is pressed.
    async askToClose(window) {
      const event = Buffer.alloc(32);
      event[0] = 33; // ClientMessage
      event[1] = 32;
      event.writeUInt32LE(window, 4);
      event.writeUInt32LE(await atom("WM_PROTOCOLS"), 8);
      event.writeUInt32LE(await atom("WM_DELETE_WINDOW"), 12);
      request(25, Buffer.concat([words(window, 0), event]));
      await sync();
    },
    /** Maps an opaque window over the whole screen, as a full-screen window covers the others; answers its removal. */
    async cover() {
      lastId += 1;
      const window = idBase | lastId;
      const [width, height] = rootSize;
      // CreateWindow: at 0,0, no border, InputOutput, the parent's visual; a black background, and
      // override-redirect, as there is no window manager to place it.
      request(1, words(window, root, 0, width | (height << 16), 1 << 16, 0, 0x202, 0, 1));
      request(8, words(window));
      await sync();
      return async () => {
        request(4, words(window)); // DestroyWindow
        await sync();
      };
    },
    close() {
      socket.destroy();
    },
  };
}
