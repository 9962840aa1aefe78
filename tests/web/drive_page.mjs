// Drives the web build's page in Debian's chromium, headless, as a phone does: a viewport (changed as a phone
// turns), touch taps, fingers put down together, keys, waits, screenshots and reloads, from a plan given as
// JSON; prints what the page did as JSON on its last line. With "firefox" in the plan, the same plan plays in
// that Firefox over WebDriver BiDi (its "prefs" added to the profile), where the steps that need Chromium's
// DevTools protocol (fingers, raw touch events, a slow line, a host's rules) are refused.
// Usage: node drive_page.mjs PLAN.json
import fs from "node:fs";
import os from "node:os";
import puppeteer from "puppeteer-core";

const plan = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));
// The page's own account of what it does (window.porcamoState): the scene on show, whether it rests, the
// seconds until its next due timer then, a count of rests, and the HTTP requests still out.
const state = () => evaluate("window.porcamoState || {rests: 0}");
// The page's values are read without a user gesture (puppeteer's own evaluate carries one), so only the plan's
// taps and keys count as the player's: the browser's autoplay rule then holds the page's sound until the first.
let cdp;
const firefox = !!plan.firefox;
const evaluate = async (expression) => {
  // BiDi's evaluate always carries a user activation: in Firefox a read of the page's values counts as a
  // gesture, so a plan there checks what the page keeps and shows, not when its sound may start.
  if (firefox) return page.evaluate(expression);
  const out = await cdp.send("Runtime.evaluate", {expression, returnByValue: true, awaitPromise: true,
                                                  userGesture: false});
  if (out.exceptionDetails) throw new Error(expression + ": " + JSON.stringify(out.exceptionDetails));
  return out.result.value;
};
// Until the expression holds on the page, polled; a page navigating meanwhile is polled again.
const waitUntil = async (expression, seconds) => {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    if (await evaluate(expression).catch(() => false)) return;
    if (Date.now() > deadline) throw new Error("the page never had " + expression + " in " + seconds + " s");
    await sleep(0.05);
  }
};
// The rule a phone's browser applies (the older "user-gesture-required" does not hold back Web Audio here).
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader",
              "--autoplay-policy=document-user-activation-required", "--no-first-run", "--no-default-browser-check"];
// Chromium's sandbox cannot start as root (a CI container); anywhere else it stays on.
if (os.userInfo().uid === 0) args.push("--no-sandbox");
args.push(...(plan.args || []));  // e.g. --disable-webgl: the page's software fallback
const needsCdp = plan.requests || plan.steps.some((step) => step.fingers || step.touch || step.network);
if (firefox && needsCdp) throw new Error("firefox: the plan needs Chromium's DevTools protocol");
// Firefox shows its own window when there is a display (its WebGL then runs, on whatever GL the display has).
const browser = firefox
  ? await puppeteer.launch({browser: "firefox", executablePath: plan.firefox, headless: !process.env.DISPLAY,
                            userDataDir: plan.profile, extraPrefsFirefox: plan.prefs || {}})
  : await puppeteer.launch({executablePath: plan.chromium, headless: true, args, userDataDir: plan.profile});
const report = {errors: [], opened: [], log: [], settled: [], loads: [], values: {}, measures: [], openedAt: []};
// Persistent storage as an installed app has it, unless the plan names another answer ("denied", "prompt"):
// where the browser refuses it the title warns that the saves may be cleared, which the driver never shows.
// Firefox has no DevTools protocol: its plan grants it through the profile's preferences.
if (!firefox) {
  await (await browser.target().createCDPSession()).send("Browser.setPermission", {
    permission: {name: "persistent-storage"}, setting: plan.persist || "granted", origin: new URL(plan.url).origin});
}
let page;
const viewport = (width, height) => ({width, height, deviceScaleFactor: plan.dpr, isMobile: true, hasTouch: true});
try {
  const open = async (url) => {
    page = await browser.newPage();
    if (!firefox) cdp = await page.createCDPSession();
    await page.setViewport(viewport(plan.width, plan.height));
    // What the game asks the browser to open, recorded instead of opening a tab.
    await page.evaluateOnNewDocument(() => {
      window.open = (url, target, features) => { (window.__opened ||= []).push([url, target, features]); return null; };
      // A page at rest draws no new frame; headless screenshots of WebGL read the drawing buffer, which the
      // browser may clear after presenting unless asked to keep it.
      // When the game publishes its first state, just after it drew its first frame, and all the page fetched.
      performance.setResourceTimingBufferSize(5000);
      let shown;
      Object.defineProperty(window, "porcamoState", {configurable: true, get: () => shown, set: (value) => {
        if (window.__firstFrame === undefined) window.__firstFrame = performance.now();
        shown = value;
      }});
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
        return getContext.call(this, kind, {...attributes, preserveDrawingBuffer: true});
      };
    });
    // Asset files served late or not at all, as a slow or broken host would (paths from the page's folder).
    if (plan.requests) {
      // The page's service worker fetches past the page's interception (its install fetches the whole build at
      // full speed, and the page's own requests then find those files cached): the host these rules play is met
      // with no worker at all.
      await page.setBypassServiceWorker(true);
      await page.evaluateOnNewDocument(() => {
        if (navigator.serviceWorker) navigator.serviceWorker.register = () => new Promise(() => {});
      });
      await page.setRequestInterception(true);
      page.on("request", (request) => {
        const path = decodeURIComponent(new URL(request.url()).pathname).replace(/^\//, "");
        // A rule with `times` holds for that many requests of its files, then they are served as they are.
        const rule = plan.requests.find((r) => r.paths.includes(path) && !(r.times <= 0));
        if (rule && rule.times) rule.times--;
        if (!rule) request.continue();
        else if (rule.status) {
          // A file missing, or served as something else than it is (a type the browser refuses to run).
          request.respond({status: rule.status, contentType: rule.type || "text/plain", body: rule.body || "not here",
                           headers: rule.nosniff ? {"X-Content-Type-Options": "nosniff"} : {}});
        }
        // A request the page gave up on meanwhile is gone; a long delay does not keep this script running.
        else setTimeout(() => request.continue().catch(() => {}), rule.delay * 1000).unref();
      });
    }
    // The plan's own instruments (an observer of the page's sound, a browser that refuses storage), as sources.
    for (const source of plan.inject || []) await page.evaluateOnNewDocument(source);
    page.on("console", (m) => {
      report.log.push(m.text());
      if (m.type() === "error") report.errors.push(m.text());
    });
    page.on("pageerror", (e) => report.errors.push("page error: " + e.message));
    page.on("requestfailed", (r) => report.errors.push("request failed: " + r.url()));
    await page.goto(url, {waitUntil: "load"});
    if (plan.broken) return;  // a page that cannot start: the plan looks at what it says instead
    // The plan's times count from the game's start, once its code and assets have arrived, and the page's
    // loader has the rest of the assets in place (until then the page holds the player on the title).
    await waitUntil("window.Module && Module.calledRun", 60);
    if (!plan.whileLoading) await waitUntil("!window.porcamoAssets || porcamoAssets.done", 60);
  };
  // What one page load fetched, with when it started, and when the game drew its first frame (ms from the
  // navigation's start).
  const fetched = async () => report.loads.push(await evaluate(`({
    firstFrame: window.__firstFrame,
    assets: window.porcamoAssets || null,
    files: [performance.getEntriesByType("navigation")[0], ...performance.getEntriesByType("resource")]
      .map((r) => ({url: r.name, start: r.startTime, end: r.responseEnd}))})`));
  await open(plan.url);
  let rests = 0;  // the page's count of rests before the last input
  for (const step of plan.steps) {
    if (step.wait) await sleep(step.wait);
    if (step.settle) {
      // Until the page shows the scene named, with no transition running, and rests after the last input
      // (not for a scene "moving" for ever) with, for "idle", nothing due at all (a panel's reveals are timers).
      const started = Date.now();
      try {
        await waitUntil("((want, after) => { const s = window.porcamoState;" +
                        " return s && !s.transition && s.scene === want.scene &&" +
                        " (want.moving || (s.resting && s.rests > after && (!want.idle || s.due > 1e5))); })(" +
                        JSON.stringify(step.settle) + ", " + rests + ")", 90);
      } catch (e) {
        throw new Error("the page did not settle on " + JSON.stringify(step.settle) + " after " +
                        JSON.stringify(report.settled) + ": it shows " + JSON.stringify(await state()) + "; console: " +
                        JSON.stringify(report.log.slice(-15)) + "; errors: " + JSON.stringify(report.errors));
      }
      report.settled.push([step.settle.scene, (Date.now() - started) / 1000]);
    }
    // Until a condition on the page holds; what an expression on the page gives, kept under a name.
    if (step.until) {
      try {
        await waitUntil(step.until, 60);
      } catch (e) {
        throw new Error(e.message + ": it shows " + JSON.stringify(await state()) + "; console: " +
                        JSON.stringify(report.log.slice(-15)));
      }
    }
    if (step.eval) report.values[step.as] = await evaluate(step.eval);
    if (step.tap) {
      rests = (await state()).rests;
      await page.touchscreen.tap(step.tap[0], step.tap[1]);
    }
    if (step.key) {
      rests = (await state()).rests;
      await page.keyboard.press(step.key);  // "Escape": the browser's back key
    }
    if (step.fingers) {
      // Fingers put down together, and lifted together once the page has taken them and rests again: a settle
      // after this step then waits for a rest that followed the lifting. With "to", they move there first in
      // ten steps, a frame apart (a swipe, a pinch).
      rests = (await state()).rests;
      const points = (at) => at.map(([x, y], id) => ({x, y, id, radiusX: 1, radiusY: 1, force: 1}));
      await cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: points(step.fingers)});
      for (let i = 1; step.to && i <= 10; i++) {
        const at = step.fingers.map(([x, y], n) => [x + (step.to[n][0] - x) * i / 10, y + (step.to[n][1] - y) * i / 10]);
        await cdp.send("Input.dispatchTouchEvent", {type: "touchMove", touchPoints: points(at)});
        await sleep(1 / 60);
      }
      await waitUntil("porcamoState.resting && porcamoState.rests > " + rests, 30);
      rests = (await state()).rests;
      await cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
    }
    if (step.touch) {
      // Touch events as given, a frame apart: each lists the points down after it as [x, y, id] (a finger
      // resting while another taps, a press that slides from one place to another).
      rests = (await state()).rests;
      for (const event of step.touch) {
        const touchPoints = event.at.map(([x, y, id]) => ({x, y, id, radiusX: 1, radiusY: 1, force: 1}));
        await cdp.send("Input.dispatchTouchEvent", {type: event.type, touchPoints});
        await sleep(event.wait || 1 / 30);
      }
    }
    if (step.back) {
      // The browser's back; where the page is after it.
      rests = (await state().catch(() => ({rests: 0}))).rests;
      await page.goBack({timeout: 5000}).catch(() => null);
      await sleep(1);  // the page may go on back by itself (out of it)
      report.values[step.back] = page.url();
    }
    if (step.network) {
      // A slow line from here on: bits a second down, and a round trip in ms.
      await cdp.send("Network.enable");
      await cdp.send("Network.emulateNetworkConditions", {offline: false, latency: step.network.latency,
                                                          downloadThroughput: step.network.bits / 8,
                                                          uploadThroughput: step.network.bits / 8});
    }
    if (step.viewport) {  // a phone turned: the page wakes for it, and a settle waits for a later rest
      rests = (await state()).rests;
      await page.setViewport(viewport(step.viewport[0], step.viewport[1]));
    }
    // The canvas as the page lays it out and its pixels, for the picture's sharpness.
    if (step.measure) report.measures.push(await evaluate(`(() => {
      const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
      return {css: [r.width, r.height], pixels: [c.width, c.height], dpr: window.devicePixelRatio,
              page: [window.innerWidth, window.innerHeight], background: getComputedStyle(document.body).backgroundColor,
              zoom: visualViewport.scale, scroll: [scrollX, scrollY, visualViewport.offsetLeft, visualViewport.offsetTop]};
    })()`));
    if (step.opened) report.openedAt.push(await evaluate("(window.__opened || []).length"));
    if (step.shot) await page.screenshot({path: step.shot});
    if (step.reload) {
      if (step.requests) plan.requests = step.requests;  // the host serves other files from the next load on
      report.opened.push(...(await evaluate("window.__opened || []")));
      await fetched();
      await page.close();  // pagehide: the page copies its saves out
      await open(step.url || plan.url);  // the same page, or the one the step names
      rests = 0;
    }
  }
  // A plan that ends with the page left (the browser's back from the title) has nothing more to read.
  if (page.url().startsWith(plan.url.split("?")[0])) {
    report.opened.push(...(await evaluate("window.__opened || []")));
    await fetched();
  }
} finally {
  await browser.close();
}
console.log(JSON.stringify(report));
