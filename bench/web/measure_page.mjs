// Measures the web build's page in Debian's chromium, headless, on a fresh profile: what it fetches before its
// first frame and in all, the time from navigation to that frame, the CPU of every browser process at rest on
// the title and on level 1's board, the cost of the frames of level 100's clear while its confetti falls, and
// the wasm heap. Reads a plan (JSON) made by web_bench.py; prints its figures as JSON on its last line.
// Usage: node measure_page.mjs PLAN.json
import fs from "node:fs";
import {createRequire} from "node:module";
import os from "node:os";
import zlib from "node:zlib";

// puppeteer-core as the browser test installs it (npm ci in tests/web).
const puppeteer = createRequire(new URL("../../tests/web/package.json", import.meta.url))("puppeteer-core");

const plan = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--autoplay-policy=user-gesture-required",
              "--no-first-run", "--no-default-browser-check"];
// Chromium's sandbox cannot start as root (a container); anywhere else it stays on.
if (os.userInfo().uid === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({executablePath: plan.chromium, headless: true, args,
                                        userDataDir: plan.profile});
const cdp = await browser.target().createCDPSession();
const out = {errors: []};
let page;

// Seconds of CPU each browser process (by id) has used so far, with its kind (browser, renderer, GPU …).
async function cpuTimes() {
  const {processInfo} = await cdp.send("SystemInfo.getProcessInfo");
  return Object.fromEntries(processInfo.map((p) => [p.id, [p.type.toLowerCase(), p.cpuTime]]));
}

// The page's frames: each animation-frame callback's start and length (ms), kept from `since` on.
const frames = (since) => page.evaluate((t) => window.__benchFrames.filter((f) => f[0] >= t), since);
const now = () => page.evaluate(() => performance.now());

// CPU over `seconds`, % of one core per process kind and in all, with the page's frames in that span.
async function cpuOver(seconds) {
  const t0 = await now();
  const c0 = await cpuTimes();
  const w0 = Date.now();
  await sleep(seconds);
  const c1 = await cpuTimes();
  const wall = (Date.now() - w0) / 1000;
  const f = await frames(t0);
  // A process born in the span counts from its start; one that ended in it is not seen (none should).
  const pct = {all: 0};
  for (const [id, [kind, used]] of Object.entries(c1)) {
    const share = ((used - (c0[id] ? c0[id][1] : 0)) / wall) * 100;
    pct[kind] = (pct[kind] || 0) + share;
    pct.all += share;
  }
  const busy = f.reduce((s, x) => s + x[1], 0);
  return {cpu: pct, framesPerSecond: f.length / wall, frameMs: f.length ? busy / f.length : 0,
          longestFrameMs: Math.max(0, ...f.map((x) => x[1])), frames: f.length};
}

async function open(record) {
  page = await browser.newPage();
  await page.setViewport({width: plan.width, height: plan.height, deviceScaleFactor: plan.dpr, isMobile: true,
                          hasTouch: true});
  await page.evaluateOnNewDocument(() => {
    performance.setResourceTimingBufferSize(100000);
    // Every animation-frame callback timed: the game's frame step runs in them.
    window.__benchFrames = [];
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      const start = performance.now();
      try {
        cb(t);
      } finally {
        window.__benchFrames.push([start, performance.now() - start]);
      }
    });
    // Where the time to the first frame goes: the wasm compiled and instantiated, the canvas's context made.
    window.__benchStart = {};
    for (const name of ["instantiate", "instantiateStreaming"]) {
      const original = WebAssembly[name];
      if (!original) continue;
      WebAssembly[name] = function () {
        return original.apply(this, arguments).then((r) => {
          window.__benchStart.wasmReady = performance.now();
          return r;
        });
      };
    }
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function () {
      const start = performance.now();
      const context = getContext.apply(this, arguments);
      if (context && window.__benchStart.context === undefined)
        window.__benchStart.context = [start, performance.now()];
      return context;
    };
    // The page publishes its state first at the end of its first frame step.
    let state;
    Object.defineProperty(window, "porcamoState", {
      configurable: true,
      get: () => state,
      set: (v) => {
        if (window.__benchFirstFrame === undefined) window.__benchFirstFrame = performance.now();
        state = v;
      },
    });
  });
  page.on("console", (m) => { if (m.type() === "error") out.errors.push(m.text()); });
  page.on("pageerror", (e) => out.errors.push("page error: " + e.message));
  const bodies = [];
  if (record) {
    page.on("requestfinished", (r) => {
      const response = r.response();
      if (!response) return;
      bodies.push(response.buffer().then((b) => ({url: r.url(), bytes: b.length,
                                                 gzipped: zlib.gzipSync(b, {level: 9}).length}),
                                         () => ({url: r.url(), bytes: 0, gzipped: 0})));
    });
  }
  await page.goto(plan.url, {waitUntil: "load"});
  return bodies;
}

// Until the page shows the scene named with no transition running and, unless it is told to keep moving,
// rests after the input counted by `after`.
async function settle(scene, after, moving = false) {
  await page.waitForFunction((want, n, keepsMoving) => {
    const s = window.porcamoState;
    return s && !s.transition && s.scene === want && (keepsMoving || (s.resting && s.rests > n));
  }, {timeout: 90000, polling: 50}, scene, after, moving);
}
const rests = () => page.evaluate(() => (window.porcamoState || {rests: 0}).rests);
async function tap(point) {
  const n = await rests();
  await page.touchscreen.tap(point[0], point[1]);
  return n;
}

try {
  // A first load on a fresh profile: what is fetched, and when the first frame is drawn.
  const bodies = await open(true);
  await settle("TitleScene", -1);
  const first = await page.evaluate(() => window.__benchFirstFrame);
  const timing = await page.evaluate(() => performance.getEntriesByType("resource").map((e) => [e.name, e.responseEnd]));
  // Whatever the page fetches after its start: until nothing more has come for a second.
  for (let seen = -1; seen !== bodies.length;) {
    seen = bodies.length;
    await sleep(1);
  }
  const fetched = await Promise.all(bodies);
  const doneAt = Object.fromEntries(timing);
  const html = fetched.find((f) => f.url === plan.url);
  const before = fetched.filter((f) => f === html || (doneAt[f.url] !== undefined && doneAt[f.url] <= first));
  const sum = (list, k) => list.reduce((s, f) => s + f[k], 0);
  const ends = before.filter((f) => f !== html).map((f) => doneAt[f.url]);
  const wasm = Object.keys(doneAt).find((u) => u.endsWith(".wasm"));
  out.start = await page.evaluate(() => window.__benchStart);
  out.load = {firstFrameMs: first, lastBeforeMs: Math.max(0, ...ends), wasmMs: wasm ? doneAt[wasm] : null, files: fetched.map((f) => [f.url.replace(plan.url, ""), f.bytes, f.gzipped,
                                                              f === html || before.includes(f)]),
              beforeBytes: sum(before, "bytes"), beforeGzipped: sum(before, "gzipped"),
              allBytes: sum(fetched, "bytes"), allGzipped: sum(fetched, "gzipped")};
  // At rest on the title, counted from 4 s after the first frame as on the desktop; a first start has its
  // sound on, so the title's music plays (in a browser that lets it start before the first tap).
  await sleep(Math.max(0, 4 - ((await now()) - first) / 1000));
  out.titleMusic = await cpuOver(plan.cpuSeconds);
  out.audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"));
  out.heapTitle = await page.evaluate(() => Module.HEAP8.buffer.byteLength);

  // The saves a player who has cleared levels 1 to 99 and turned the sound off would have, written through the
  // page's saves into its IndexedDB: from here on the page draws with no music beside it, as the desktop here
  // (no audio device).
  await page.evaluate(async (entries) => {
    const saves = Module.porcamoSaves, before = saves.commits;
    saves.write(entries);
    while (saves.commits === before && saves.saving()) await new Promise((resolve) => setTimeout(resolve, 20));
    if (!saves.saving()) throw new Error("the page's saves took no change");
  }, plan.store);
  await page.close();

  // The title, silent, then level 1's board at rest (the how-to-play pages taken as seen).
  await open(false);
  await settle("TitleScene", -1);
  await sleep(4);
  out.title = await cpuOver(plan.cpuSeconds);
  await settle("SelectLevelScene", await tap(plan.taps.start));
  await tap(plan.taps.level1);
  await settle("GameScene", 0, true);
  await sleep(3);
  out.board = await cpuOver(plan.cpuSeconds);
  await page.close();

  // Level 100 won, then its clear while the confetti falls.
  await open(false);
  await settle("TitleScene", -1);
  await settle("SelectLevelScene", await tap(plan.taps.start));
  for (let i = 0; i < plan.taps.pagesToLast; ++i) await settle("SelectLevelScene", await tap(plan.taps.next));
  await tap(plan.taps.level100);
  await settle("GameScene", 0, true);
  await sleep(1);
  for (const [x, y, wait] of plan.taps.moves100) {
    await page.touchscreen.tap(x, y);
    await sleep(wait);
  }
  await sleep(plan.confetti.from);
  out.clear = await cpuOver(plan.confetti.seconds);
  out.clear.scene = (await page.evaluate(() => window.porcamoState)).scene;
  out.heapClear = await page.evaluate(() => Module.HEAP8.buffer.byteLength);
  if (plan.shot) await page.screenshot({path: plan.shot});
  // The saves as the clear left them ("key\nvalue\n" each), for the caller to check that level 100 was won.
  out.saves = await page.evaluate(() => Module.porcamoSaves.entries());
} finally {
  await browser.close();
}
console.log(JSON.stringify(out));
