// Loads the page as an installed app would meet it, from the host given (nginx with the repo's site file),
// in Debian's chromium as a phone: the title, what the host sent (its compression, caching and policy), the
// page's own marks, Chromium's installability errors, and then, with the host stopped
// (its process ended by the id the plan gives), a reload and a new tab played from the service worker alone, and
// level 1 won there by touch, its stars kept across a reload. Prints what it saw as JSON on its last line.
// Usage: node web_app_check.mjs PLAN.json   (url, chromium, profile, hostPid, taps, work)
import fs from "node:fs";
import os from "node:os";
import puppeteer from "puppeteer-core";

const plan = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--no-first-run", "--no-default-browser-check"];
if (os.userInfo().uid === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({executablePath: plan.chromium, headless: true, args, userDataDir: plan.profile});
const report = {headers: {}, violations: [], errors: [], shots: {}};
// Persistent storage granted, as to an installed app: the title then shows no warning that the saves may go.
await (await browser.target().createCDPSession()).send("Browser.setPermission", {
  permission: {name: "persistent-storage"}, setting: "granted", origin: new URL(plan.url).origin});
let offline = false;  // once the host is stopped, a refused connection (the worker's update check) is expected
const viewport = {width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true};

const open = async (name) => {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(() => {
    window.__violations = [];
    document.addEventListener("securitypolicyviolation",
      (e) => window.__violations.push(e.violatedDirective + " " + e.blockedURI));
  });
  page.on("pageerror", (err) => report.errors.push(name + ": " + err.message));
  page.on("console", (m) => {
    if (m.type() === "error" && !(offline && /ERR_CONNECTION_REFUSED|ERR_FAILED/.test(m.text()))) {
      report.errors.push(name + ": console: " + m.text());
    }
  });
  page.on("response", (response) => {
    const last = new URL(response.url()).pathname.split("/").pop() || "index.html";
    const file = last.endsWith(".pack") ? "a pack" : last;  // the asset packs, one for all
    if (["index.html", "porcamo.wasm", "porcamo.js", "service_worker.js", "manifest.json", "a pack"].includes(file)) {
      (report.headers[name] ||= {})[file] = {status: response.status(), fromServiceWorker: response.fromServiceWorker(),
                                              ...response.headers()};
    }
  });
  return page;
};
const title = async (page, seconds = 60) => {
  await page.waitForFunction("window.porcamoState && porcamoState.scene === 'TitleScene' && !porcamoState.transition",
                             {timeout: seconds * 1000, polling: 50});
};

// The scene named on show, no transition, resting after the last tap with nothing due.
const settle = async (page, scene, after) => {
  await page.waitForFunction(`(s => s && !s.transition && s.scene === ${JSON.stringify(scene)} && s.resting && ` +
                             `s.rests > ${after} && s.due > 1e5)(window.porcamoState)`, {timeout: 90000, polling: 50});
};
const tap = async (page, at) => {
  const rests = await page.evaluate(() => window.porcamoState.rests);
  await page.touchscreen.tap(at[0], at[1]);
  return rests;
};
// From the title: level selection, level 1 (its how-to-play pages closed) won by the plan's taps, and back to
// the title from the clear panel.
const winLevel1 = async (page) => {
  const taps = plan.taps;
  await settle(page, "SelectLevelScene", await tap(page, taps.start));
  await tap(page, taps.level1);
  await page.waitForFunction("(s => s && !s.transition && s.scene === 'GameScene')(window.porcamoState)",
                             {timeout: 30000, polling: 50});
  await sleep(1.0);
  await tap(page, taps.close);
  await sleep(0.8);
  for (const cell of taps.win1) {
    await tap(page, cell);
    await sleep(3.6);
  }
  await sleep(6.0);  // the clear panel's stars, then its buttons take taps
  await settle(page, "TitleScene", await tap(page, taps.end));
};
const stars = (page) => page.evaluate(() => Module.porcamoSaves.get("UDSTAR001", 0));
// Two fingers put down near each other and spread apart, a frame a step: the page's zoom after them.
const pinch = async (page) => {
  const cdp = await page.createCDPSession();
  const points = (at) => at.map(([x, y], id) => ({x, y, id, radiusX: 1, radiusY: 1, force: 1}));
  await cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: points([[150, 400], [240, 400]])});
  for (let i = 1; i <= 20; i++) {
    await cdp.send("Input.dispatchTouchEvent", {type: "touchMove",
                                                touchPoints: points([[150 - 5 * i, 400 - 5 * i], [240 + 5 * i, 400 + 5 * i]])});
    await sleep(1 / 60);
  }
  await cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
  await sleep(0.5);
  return page.evaluate(() => visualViewport.scale);
};

// A second build on the host over the one the worker keeps (its index.html and loader both marked "B"): the
// open page and its reload stay the first build whole while the new worker waits; with every tab closed, the
// next tab is the second build whole, and the first build's cache is gone.
const switchBuilds = async () => {
  const build = (page) => page.evaluate(() => [document.querySelector("meta[name=test-build]")?.content || "A",
                                               window.testBuild || "A"].join(""));
  const tab = await open("installed");
  await tab.goto(plan.url, {waitUntil: "load"});
  await title(tab);
  report.switch = {open: await build(tab)};
  await tab.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting,
                            {timeout: 60000, polling: 100});
  await tab.reload({waitUntil: "load"});
  await title(tab);
  report.switch.reload = await build(tab);
  await tab.close();
  await sleep(1.5);
  const next = await open("next");
  await next.goto(plan.url, {waitUntil: "load"});
  await title(next);
  report.switch.next = await build(next);
  report.switch.caches = await next.evaluate(() => caches.keys());
  report.violations.push(...await next.evaluate(() => window.__violations));
};

const firstVisit = async () => {
  const page = await open("first");
  const cdp = await page.createCDPSession();
  await page.goto(plan.url, {waitUntil: "load"});
  await title(page);
  report.marks = await page.evaluate(() => ({
    lang: document.documentElement.lang, title: document.title,
    description: document.querySelector("meta[name=description]")?.content || "",
    viewport: document.querySelector("meta[name=viewport]")?.content || ""}));
  report.installability = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors;
  // The promotion server's replies (static files on a host of their own) in: the app count kept (the first
  // ever seen shows no badge), the banner on the title.
  await page.waitForFunction("(s => s && s.scene === 'TitleScene' && s.resting && s.requests === 0)(window.porcamoState)",
                             {timeout: 30000, polling: 50});
  report.appCount = await page.evaluate(() => Module.porcamoSaves.get("APPCNT", 0));
  await sleep(0.5);
  report.shots.online = plan.work + "/app-online-title.png";
  await page.screenshot({path: report.shots.online});
  // A pinch leaves the page as it was (the canvas's touch-action takes it), where the same pinch zooms a plain
  // page with the same viewport: the browser's zoom is allowed, and the game keeps its own.
  report.zoom = {page: await pinch(page)};
  const plain = await browser.newPage();
  await plain.setViewport(viewport);
  await plain.setContent(`<meta name="viewport" content="${report.marks.viewport}"><p>A page of text, nothing more.</p>`);
  report.zoom.plain = await pinch(plain);
  await plain.close();
  // The worker has the whole build once it is active.
  await page.waitForFunction(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return r && r.active && r.active.state === "activated";
  }, {timeout: 60000, polling: 100});
  report.caches = await page.evaluate(async () => {
    const names = await caches.keys();
    const out = {};
    for (const name of names) out[name] = (await (await caches.open(name)).keys()).length;
    return out;
  });

  report.violations.push(...await page.evaluate(() => window.__violations));

  // The host gone: a reload and a new tab open the title from the worker's cache alone.
  process.kill(plan.hostPid);
  offline = true;
  await sleep(0.5);
  await page.reload({waitUntil: "load"});
  await title(page);
  report.offlineReload = true;
  // Only the build's files are the worker's: anything else (a promotion server's reply) is the network's.
  report.unlistedOffline = await page.evaluate(() => fetch("promotion-reply-not-in-the-build.json")
    .then((r) => "answered " + r.status, () => "network error"));
  const second = await open("offline-tab");
  // With the promotion server the host's policy names (nothing listens there: its requests fail as offline).
  await second.goto(plan.url + "?server=" + encodeURIComponent(plan.promotionServer), {waitUntil: "load"});
  await title(second);
  report.offlineNewTab = true;
  report.violations.push(...await second.evaluate(() => window.__violations));
  // Played offline: level 1 won, its stars in the page's saves and still there after a reload.
  await second.bringToFront();
  await winLevel1(second);
  report.offlineStars = await stars(second);
  await second.reload({waitUntil: "load"});
  await title(second);
  report.offlineStarsReloaded = await stars(second);
};

try {
  await (plan.phase === "switch" ? switchBuilds() : firstVisit());
} catch (err) {
  report.failure = String(err && err.stack || err);
} finally {
  await browser.close();
}
console.log(JSON.stringify(report));
