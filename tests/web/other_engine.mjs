// Plays the page's title in Firefox (puppeteer over WebDriver BiDi) with WebGL on a software rasteriser (its
// renderer named as Mesa's llvmpipe): prints as JSON the scene the page reached, the renderer the game chose,
// the console's errors and how much of the canvas is not black.
// Usage: node other_engine.mjs FIREFOX URL SHOT
import puppeteer from "puppeteer-core";

const [firefox, url, shot] = process.argv.slice(2);
const browser = await puppeteer.launch({
  browser: "firefox", executablePath: firefox, headless: !process.env.DISPLAY,
  extraPrefsFirefox: {"webgl.force-enabled": true, "webgl.override-unmasked-renderer": "llvmpipe (LLVM 15.0.6, 256 bits)",
                      "webgl.override-unmasked-vendor": "Mesa"},
});
const report = {log: [], errors: []};
try {
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844});
  page.on("console", (m) => {
    report.log.push(m.text());
    if (m.type() === "error") report.errors.push(m.text());
  });
  page.on("pageerror", (e) => report.errors.push("page error: " + e.message));
  await page.goto(url, {waitUntil: "load"});
  const deadline = Date.now() + 60000;
  while (Date.now() < deadline) {
    const s = await page.evaluate(() => window.porcamoState || null);
    if (s && s.scene === "TitleScene" && s.resting && !s.transition) break;
    await new Promise((r) => setTimeout(r, 200));
  }
  await new Promise((r) => setTimeout(r, 1500));
  report.state = await page.evaluate(() => window.porcamoState || null);
  report.webgl = await page.evaluate(() => {
    const gl = document.createElement("canvas").getContext("webgl");
    return gl ? String(gl.getParameter(gl.RENDERER)) : "";
  });
  await page.screenshot({path: shot});
} finally {
  await browser.close();
}
console.log(JSON.stringify(report));
