// One first visit of the page as a phone on a network makes it: Debian's chromium headless, 390 x 844 CSS
// pixels at ratio 3, a fresh profile, the line and the CPU slowed through CDP as the plan says. From the first
// frame on it taps the title's Start button every quarter of a second until the game takes a tap (it leaves the
// title, or starts waiting for level selection's files under the page's bar). Prints, as JSON: the first frame
// and the accepted tap and level selection on show in ms from the navigation's start, what had arrived by each (bytes on the wire, as the
// host sent them), and the requests made before the tap.
// With "offline" in the plan it is a second visit: the page is opened once at full speed and left when its
// service worker is in charge with the build cached, then opened again in a new tab with the network cut and
// the CPU slowed, and that visit is the one measured.
// Usage: node phone_page.mjs PLAN.json   (plan: url, chromium, profile, start [x, y], bits, latency, cpu[, offline])
import fs from "node:fs";
import {createRequire} from "node:module";
import os from "node:os";

// puppeteer-core as the browser test installs it (npm ci in tests/web).
const puppeteer = createRequire(new URL("../../tests/web/package.json", import.meta.url))("puppeteer-core");

const plan = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--no-first-run", "--no-default-browser-check"];
if (os.userInfo().uid === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({executablePath: plan.chromium, headless: true, args, userDataDir: plan.profile});
try {
  const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
  if (plan.offline) {
    const first = await browser.newPage();
    await first.bringToFront();  // a tab in the background runs no animation frames, and the loader waits on one
    await first.setViewport(phone);
    await first.goto(plan.url, {waitUntil: "load", timeout: 0});
    // The worker installs once every group is in, caching the whole build before it takes charge.
    let timer;
    await Promise.race([first.evaluate("navigator.serviceWorker.ready.then(() => true)"),
                        new Promise((_, fail) => {
                          timer = setTimeout(() => fail(new Error("no service worker in charge after 120 s")), 120000);
                        })]);
    clearTimeout(timer);
    await first.close();
  }
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await page.setViewport(phone);
  await cdp.send("Network.enable");
  // What came over the line, as the browser's network stack counts it (with its time, from the navigation).
  const arrivals = [];
  cdp.on("Network.loadingFinished", (e) => arrivals.push([e.timestamp, e.encodedDataLength]));
  let navigationAt = null;
  cdp.on("Network.requestWillBeSent", (e) => { if (navigationAt === null) navigationAt = e.timestamp; });
  await cdp.send("Network.emulateNetworkConditions", {offline: !!plan.offline, latency: plan.latency,
                                                      downloadThroughput: plan.bits / 8,
                                                      uploadThroughput: (plan.upBits || plan.bits) / 8});
  await cdp.send("Emulation.setCPUThrottlingRate", {rate: plan.cpu});
  await page.evaluateOnNewDocument((offline) => {
    // No service worker on a first visit: CDP slows the page's own requests only, and a worker's would pass at
    // full speed (and leave the page's own to find them cached), which a phone's one line never does.
    if (navigator.serviceWorker && !offline) navigator.serviceWorker.register = () => new Promise(() => {});
    performance.setResourceTimingBufferSize(5000);
    let shown;
    Object.defineProperty(window, "porcamoState", {configurable: true, get: () => shown, set: (value) => {
      if (window.__firstFrame === undefined) window.__firstFrame = performance.now();
      shown = value;
    }});
  }, !!plan.offline);
  const evaluate = (expression) => page.evaluate(expression).catch(() => undefined);
  const deadline = Date.now() + (plan.seconds || 240) * 1000;
  await page.goto(plan.url, {waitUntil: "domcontentloaded", timeout: 0});
  while (!(await evaluate("window.__firstFrame")) && Date.now() < deadline) await sleep(50);
  const taken = "(() => { const s = window.porcamoState, a = window.porcamoAssets;" +
                " return !!s && (s.scene !== 'TitleScene' || !!s.transition || !!(a && a.waiting && a.waiting.length)); })()";
  let tapAt = null, taps = 0;
  while (Date.now() < deadline) {
    // The title on show, its transition from the logo over (a tap then is the player's first chance).
    const ready = await evaluate("!!window.porcamoState && porcamoState.scene === 'TitleScene' && !porcamoState.transition");
    if (ready) {
      const at = await evaluate("performance.now()");
      await page.touchscreen.tap(plan.start[0], plan.start[1]);
      ++taps;
      await sleep(150);
      if (await evaluate(taken)) {
        tapAt = at;
        break;
      }
      await sleep(100);
    } else {
      await sleep(50);
    }
  }
  // Then level selection on show, its files in.
  let selectAt = null;
  while (tapAt !== null && Date.now() < deadline && selectAt === null) {
    if (await evaluate("!!window.porcamoState && porcamoState.scene === 'SelectLevelScene'")) selectAt = await evaluate("performance.now()");
    else await sleep(50);
  }
  // And every group in (the page's loader done).
  while (Date.now() < deadline && !(await evaluate("!!window.porcamoAssets && porcamoAssets.done"))) await sleep(100);
  const allIn = await evaluate("performance.now()");
  const result = await evaluate(`((tap) => {
    const frame = window.__firstFrame;
    const entries = [performance.getEntriesByType("navigation")[0], ...performance.getEntriesByType("resource")];
    const by = (t) => entries.filter((e) => e.responseEnd <= t).reduce((n, e) => n + (e.transferSize || 0), 0);
    return {firstFrame: frame, firstTap: tap, bytesBeforeFrame: by(frame), bytesBeforeTap: tap === null ? null : by(tap),
            requestsBeforeTap: tap === null ? null : entries.filter((e) => e.startTime <= tap).length,
            requests: entries.length, bytes: by(Infinity),
            missing: (window.porcamoAssets && porcamoAssets.missing.length) || 0,
            // What was asked for before the first frame, by name.
            before: entries.filter((e) => e.startTime <= frame).map((e) => new URL(e.name).pathname.split("/").pop() || "index.html")};
  })(${JSON.stringify(tapAt)})`);
  const wire = (ms) => arrivals.filter(([t]) => (t - navigationAt) * 1000 <= ms).reduce((n, [, b]) => n + b, 0);
  console.log(JSON.stringify({...result, selectShown: selectAt, allIn, taps, wire: wire(Infinity),
                              wireBeforeFrame: wire(result.firstFrame), wireBeforeTap: tapAt === null ? null : wire(tapAt)}));
} finally {
  await browser.close();
}
