// Listens to the page's sound as the speaker would get it: every audio context the page makes, and each
// buffer its script processor fills (how many, and how many carry a sample above silence).
(() => {
  // silentRun: buffers filled since the last one with sound in it.
  const heard = (window.__sound = {contexts: [], buffers: 0, loud: 0, silentRun: 0});
  const Base = window.AudioContext || window.webkitAudioContext;
  if (!Base) return;
  class Recorded extends Base {
    constructor(...args) {
      super(...args);
      heard.contexts.push(this);
    }
  }
  window.AudioContext = window.webkitAudioContext = Recorded;
  heard.states = () => heard.contexts.map((c) => c.state);
  // Nothing is heard now: no context runs, or the running ones have filled only silence for a while.
  heard.silent = () => heard.contexts.every((c) => c.state !== "running") || heard.silentRun >= 10;
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, "onaudioprocess");
  Object.defineProperty(ScriptProcessorNode.prototype, "onaudioprocess", {
    configurable: true,
    get() { return handler.get.call(this); },
    set(fill) {
      handler.set.call(this, fill && ((e) => {
        fill(e);
        heard.buffers++;
        heard.silentRun++;
        for (let c = 0; c < e.outputBuffer.numberOfChannels; c++) {
          if (e.outputBuffer.getChannelData(c).some((v) => Math.abs(v) > 1e-3)) {
            heard.loud++;
            heard.silentRun = 0;
            break;
          }
        }
      }));
    },
  });
})();
