// Opens the HTTP suite's page in Debian's chromium, headless, waits for its results and prints them as JSON on
// its last line, with anything the page threw. Usage: node drive_http_suite.mjs CHROMIUM URL
import {createRequire} from "node:module";
import os from "node:os";

// puppeteer-core is the browser test's, installed beside tests/web/package.json.
const puppeteer = createRequire(new URL("../../web/package.json", import.meta.url))("puppeteer-core");

const [chromium, url] = process.argv.slice(2);
const args = ["--no-first-run", "--no-default-browser-check"];
// Chromium's sandbox cannot start as root (a CI container); anywhere else it stays on.
if (os.userInfo().uid === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({executablePath: chromium, headless: true, args});
const report = {results: null, errors: [], log: []};
try {
  const page = await browser.newPage();
  page.on("console", (m) => report.log.push(m.text()));
  page.on("pageerror", (e) => report.errors.push("page error: " + e.message));
  await page.goto(url, {waitUntil: "load"});
  // Until the page has its results, or has thrown (a crashed page would never give them).
  const deadline = Date.now() + 240000;
  while (!report.results && !report.errors.length && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 100));
    report.results = await page.evaluate(() => window.httpSuite || null);
  }
  if (!report.results && !report.errors.length) report.errors.push("no results within four minutes");
} catch (e) {
  report.errors.push(String(e));
} finally {
  await browser.close();
}
console.log(JSON.stringify(report));
