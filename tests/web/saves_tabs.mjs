// Plays one saves scenario of the web page in Debian's chromium, headless, by touch, in several tabs of one
// browser profile: tabs that clear levels and toggle the sound in an order, a storage quota shrunk through the
// DevTools protocol, a tab closed a few milliseconds after a clear. Prints what it saw as JSON on its last line.
// Usage: node saves_tabs.mjs PLAN.json   (PLAN: chromium, url, profile, scenario, taps; see web_saves_test.py)
import fs from "node:fs";
import os from "node:os";
import puppeteer from "puppeteer-core";

const plan = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const taps = plan.taps;
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--no-first-run", "--no-default-browser-check",
              "--mute-audio"];
if (os.userInfo().uid === 0) args.push("--no-sandbox");  // chromium's sandbox cannot start as root (CI)
const browser = await puppeteer.launch({executablePath: plan.chromium, headless: true, args, userDataDir: plan.profile});
const report = {errors: [], log: [], values: {}, shots: {}};
const origin = new URL(plan.url).origin;
// Persistent storage granted, as to an installed app, unless the plan names the browser's answer: where it is
// refused the title warns that the saves may be cleared.
await (await browser.target().createCDPSession()).send("Browser.setPermission", {
  permission: {name: "persistent-storage"}, setting: plan.persist || "granted", origin});

// One tab of the page, with the game started and its assets in.
const openTab = async (name) => {
  const page = await browser.newPage();
  page.name = name;
  page.cdp = await page.createCDPSession();
  await page.setViewport({width: plan.width, height: plan.height, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
  page.on("console", (m) => {
    report.log.push(name + ": " + m.text());
    if (m.type() === "error") report.errors.push(name + ": " + m.text());
  });
  page.on("pageerror", (e) => report.errors.push(name + ": page error: " + e.message));
  await page.goto(plan.url, {waitUntil: "load"});
  await until(page, "window.Module && Module.calledRun && (!window.porcamoAssets || porcamoAssets.done)", 60);
  await settle(page, "TitleScene");
  return page;
};

const evaluate = async (page, expression) => {
  const out = await page.cdp.send("Runtime.evaluate", {expression, returnByValue: true, awaitPromise: true});
  if (out.exceptionDetails) throw new Error(expression + ": " + JSON.stringify(out.exceptionDetails));
  return out.result.value;
};
const until = async (page, expression, seconds = 60) => {
  const deadline = Date.now() + seconds * 1000;
  while (!(await evaluate(page, expression).catch(() => false))) {
    if (Date.now() > deadline) {
      throw new Error(page.name + " never had " + expression + "; it shows " +
                      JSON.stringify(await evaluate(page, "window.porcamoState").catch(() => null)) +
                      "; console: " + JSON.stringify(report.log.slice(-10)));
    }
    await sleep(0.05);
  }
};
// The scene named on show, no transition, resting after the last input with nothing due.
const settle = async (page, scene) => {
  const after = page.rests || 0;
  await until(page, `(s => s && !s.transition && s.scene === ${JSON.stringify(scene)} && s.resting && ` +
                    `s.rests > ${after} && s.due > 1e5)(window.porcamoState)`, 90);
};
// A tap in the tab in front (a tab behind gets no animation frames).
const tap = async (page, at) => {
  await page.bringToFront();
  page.rests = (await evaluate(page, "window.porcamoState.rests")) || 0;
  await page.touchscreen.tap(at[0], at[1]);
};
// The game's store as the tab reads it.
const stored = (page, keys) => evaluate(page, `(${JSON.stringify(keys)}).reduce((o, k) => ` +
                                               `(o[k] = Module.porcamoSaves.get(k, 0), o), {})`);
const commits = (page) => evaluate(page, "Module.porcamoSaves.commits");
const shot = async (page, name) => {
  await page.bringToFront();
  const path = plan.work + "/saves-" + plan.scenario + "-" + (plan.persist ? plan.persist + "-" : "") + name + ".png";
  await page.screenshot({path});
  report.shots[name] = path;
};

const toggle = async (page) => {
  const before = await commits(page);
  await tap(page, taps.toggle);
  await settle(page, "TitleScene");
  return before;
};
// From the title: level selection, then a level won by the taps given (the how-to-play overlay closed first
// when this tab's store said it had not been seen), until the clear is handed to the page's saves.
const playFromTitle = async (page, cells) => {
  await tap(page, taps.start);
  await settle(page, "SelectLevelScene");
  const seen = (await stored(page, ["UDHOWTOPLAY"])).UDHOWTOPLAY;
  await tap(page, taps.level1);
  await until(page, "(s => s && !s.transition && s.scene === 'GameScene')(window.porcamoState)");
  await sleep(1.0);
  if (!seen) {
    await tap(page, taps.close);
    await sleep(0.8);
  }
  await win(page, cells);
};
const win = async (page, cells) => {
  for (const cell of cells) {
    await tap(page, cell);
    await sleep(3.6);
  }
  await sleep(1.0);
};
// On the clear panel: the next level, won too.
const playNext = async (page, cells) => {
  await sleep(5.0);  // the panel's buttons take taps once its stars are in
  await tap(page, taps.next);
  await until(page, "(s => s && !s.transition && s.scene === 'GameScene')(window.porcamoState)");
  await sleep(1.5);
  await win(page, cells);
};
// The clear panel's way back to the title.
const toTitle = async (page) => {
  await sleep(5.0);
  await tap(page, taps.end);
  await settle(page, "TitleScene");
};

const KEYS = ["UDSTAR001", "UDSTAR002", "SOPEN002", "SOPEN003", "LEVEL002", "LEVEL003", "SOUNDFLG", "UDHOWTOPLAY"];

// A fresh tab opened at the end: what it reads, and its level selection.
const reopen = async (name) => {
  const page = await openTab(name);
  report.values[name] = await stored(page, KEYS);
  await shot(page, name + "-title");
  await tap(page, taps.start);
  await settle(page, "SelectLevelScene");
  await shot(page, name + "-select");
  return page;
};

const scenarios = {
  // A clears level 1 after toggling the sound twice; B, open since before, then toggles.
  async "clear-then-toggle"() {
    const a = await openTab("A"), b = await openTab("B");
    await toggle(a);
    await toggle(a);
    await playFromTitle(a, taps.win1);
    await until(a, "Module.porcamoSaves.get('SOPEN002', 0) === 1 && Module.porcamoSaves.commits >= 3");
    // B hears of it without a reload: its store, and the level selection it builds next.
    await until(b, "Module.porcamoSaves.get('UDSTAR001', 0) > 0", 10);
    report.values.B = await stored(b, KEYS);
    await toggle(b);
    await until(b, "Module.porcamoSaves.commits >= 1");
    await tap(b, taps.start);
    await settle(b, "SelectLevelScene");
    await shot(b, "B-select");
    report.values.lastSetting = 1;  // B's one toggle: sound off
    await reopen("C");
  },
  // B turns the sound off, A (whose title has it on) off and on again, then A clears level 1: the sound is on.
  async "toggle-then-clear"() {
    const a = await openTab("A"), b = await openTab("B");
    await toggle(b);
    await until(b, "Module.porcamoSaves.commits >= 1");
    await toggle(a);
    await toggle(a);
    await until(a, "Module.porcamoSaves.commits >= 2");
    await playFromTitle(a, taps.win1);
    await until(a, "Module.porcamoSaves.get('SOPEN002', 0) === 1 && Module.porcamoSaves.commits >= 4");
    report.values.lastSetting = 0;
    await reopen("C");
  },
  // A clears levels 1 and 2; B, open since before both, clears level 1 again: level 2 stays won, 3 open.
  async "stale-clear"() {
    const a = await openTab("A"), b = await openTab("B");
    await playFromTitle(a, taps.win1);
    await playNext(a, taps.win2);
    await until(a, "Module.porcamoSaves.get('SOPEN003', 0) === 1");
    await playFromTitle(b, taps.win1);
    await until(b, "Module.porcamoSaves.commits >= 1");
    report.values.lastSetting = 0;
    await reopen("C");
  },
  // The site's quota shrunk below what it uses: the sound toggled and level 1 cleared meanwhile; the quota back,
  // one later change (the how-to-play pages opened) commits them all; a new tab has everything.
  async quota() {
    const a = await openTab("A");
    await a.cdp.send("Storage.overrideQuotaForOrigin", {origin, quotaSize: 1000});
    await tap(a, taps.toggle);
    await until(a, "Module.porcamoSaves.failing === true", 10);
    await settle(a, "TitleScene");
    await shot(a, "A-full");
    await playFromTitle(a, taps.win1);
    report.values.whileFull = await evaluate(a, "({failing: Module.porcamoSaves.failing, " +
                                                "aborts: Module.porcamoSaves.aborts, commits: Module.porcamoSaves.commits})");
    await toTitle(a);
    await shot(a, "A-still-full");
    await a.cdp.send("Storage.overrideQuotaForOrigin", {origin});  // the quota as the browser sets it
    await tap(a, taps.help);
    await until(a, "Module.porcamoSaves.failing === false", 10);
    await sleep(1.0);
    await tap(a, taps.help_close);
    await settle(a, "TitleScene");
    // Then the browser drops the site's IndexedDB under the open tab (evicted): the next change writes it all again.
    await a.cdp.send("Storage.clearDataForOrigin", {origin, storageTypes: "indexeddb"});
    await until(a, "Module.porcamoSaves.closed === 1", 10);
    await settle(a, "TitleScene");
    const before = await commits(a);
    await tap(a, taps.toggle);
    await tap(a, taps.toggle);
    await until(a, "Module.porcamoSaves.commits >= " + (before + 2), 10);
    report.values.lastSetting = 1;
    await a.close();
    await reopen("C");
  },
  // The browser's answer to the saves' request to be kept for good (plan.persist): nothing asked before the first
  // clear, asked with it, and asked again by a later visit; the title says whether the saves may be cleared.
  async persist() {
    const asked = (name) => report.log.filter((line) => line.startsWith(name + ": saves: the browser "));
    const a = await openTab("A");
    await shot(a, "A-title");
    report.values.askedBeforeClear = asked("A");
    await playFromTitle(a, taps.win1);
    await until(a, "Module.porcamoSaves.get('SOPEN002', 0) === 1");
    await toTitle(a);
    await shot(a, "A-cleared");
    report.values.askedAtClear = asked("A");
    report.values.A = await evaluate(a, "Module.porcamoSaves.mayBeCleared()");
    await a.close();
    const c = await openTab("C");
    await shot(c, "C-title");
    report.values.askedByNextVisit = asked("C");
    report.values.C = await evaluate(c, "Module.porcamoSaves.mayBeCleared()");
  },
  // Two tabs writing the same keys in the same moment, as two clears or toggles a few milliseconds apart would,
  // before either hears of the other: progress keeps the larger value whichever commits last, and every tab ends
  // with the same setting as the stored one.
  async race() {
    const a = await openTab("A"), b = await openTab("B");
    const rounds = 20;
    // Each round one transaction: a level's stars and the sound flag.
    const racer = (rounds, stars, flag) => {
      for (let n = 1; n <= rounds; ++n) {
        Module.porcamoSaves.write("UDSTAR" + String(n).padStart(3, "0") + "\n" + stars + "\nSOUNDFLG\n" + flag + "\n");
      }
    };
    const writes = (stars, flag) => `(${racer})(${rounds}, ${stars}, ${flag})`;
    const settled = "Module.porcamoSaves.commits >= " + rounds;
    await Promise.all([evaluate(a, writes(3, 1)), evaluate(b, writes(1, 0))]);
    await Promise.all([until(a, settled, 20), until(b, settled, 20)]);
    await sleep(0.5);  // the last commit's word to the other tab
    const keys = ["SOUNDFLG", ...Array.from({length: rounds}, (_, i) => "UDSTAR" + String(i + 1).padStart(3, "0"))];
    report.values.A = await stored(a, keys);
    report.values.B = await stored(b, keys);
    report.values.C = await stored(await openTab("C"), keys);
  },
  // Level 1 cleared, and the tab closed this long after the clear's last write reached the page's saves.
  async close() {
    const a = await openTab("A");
    // The page itself says when the clear's keys were handed to IndexedDB and when the tab was going.
    await a.cdp.send("Runtime.addBinding", {name: "__savesEvent"});
    let wrote;
    const written = new Promise((resolve) => { wrote = resolve; });
    const events = {};
    a.cdp.on("Runtime.bindingCalled", (e) => {
      const [what, at] = e.payload.split(" ");
      events[what] = Number(at);
      if (what === "clear") wrote();
    });
    await evaluate(a, `(() => {
      const saves = Module.porcamoSaves, write = saves.write;
      saves.write = (text) => { write(text); if (text.includes("SOPEN002")) __savesEvent("clear " + performance.now()); };
      addEventListener("pagehide", () => __savesEvent("pagehide " + performance.now()));
    })()`);
    const playing = playFromTitle(a, taps.win1);
    await written;
    await sleep(plan.delay / 1000);
    await a.close();
    await playing.catch(() => {});  // its last wait ends on a closed tab
    report.values.closedAfter = events.pagehide !== undefined ? events.pagehide - events.clear : null;
    report.values.lastSetting = 0;
    report.values.C = await stored(await openTab("C"), KEYS);
  },
};

try {
  await scenarios[plan.scenario]();
} catch (e) {
  report.failed = String(e && e.stack || e);
} finally {
  await browser.close();
}
console.log(JSON.stringify(report));
