// A message straight to the engine's message handler, past window.__FENWA__:
// what a page or a frame can send without the bridge's token.
window.contractRaw = (text) => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.fenwa;
  if (handler) {
    handler.postMessage(text).catch(() => {});  // a refused message may also go unanswered
    return "sent";
  }
  const transport = typeof window.qt === "object" && window.qt && window.qt.webChannelTransport;
  if (transport) {
    transport.send(JSON.stringify({ type: 6, object: "fenwa", method: "call", args: [1, text], id: 900001 }));
    return "sent";
  }
  return "no transport";
};
