// A frame of another (opaque) origin inside the contract page: it tries the
// bridge and the engine's message handler, and tells the page what it found.
(() => {
  let sent;
  try {
    sent = window.contractRaw(JSON.stringify({ token: "", name: "contract.hit" }));
    if (window.__FENWA__) window.__FENWA__.invoke("contract.hit", {});
  } catch (error) {
    sent = String(error);
  }
  parent.postMessage({ bridge: typeof window.__FENWA__, event: typeof window.__FENWA_EVENT__, sent }, "*");
})();
