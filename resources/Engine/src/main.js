window.LMEngine = {
    tools: () => [],
    setAuth: () => {},
    run: async () => [],
    cancel: () => {},
};
window.lm.postMessage({ kind: "ready", version: "1" });
