"""Plays a drive_page.mjs plan in WebKit: the MiniBrowser of Debian's WebKitGTK through its WebDriver
(WebKitWebDriver, with Debian's python3-selenium), on the display DISPLAY names. Gives the same report as
drive_page.mjs for the steps a journey uses: settle, until, wait, eval, tap, shot and reload; the plan's
"inject" sources run once the page has loaded (WebDriver has no script that runs before the page's own).

That WebDriver turns touch actions into mouse events, so a tap here is the page's own touch events, made on the
page (document.createTouch: WebKit refuses the Touch constructor but takes a TouchEvent built from its lists)
and sent to the element under the point, a frame apart: the page's touch path, not its mouse path, is played.
Events made so are not trusted: a browser's own touch also gives the page mouse events and a user activation,
which these do not.
"""
import os
import time

from page_support import HEIGHT, WIDTH, free_port

DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

TOUCH = """const [type, x, y] = arguments;
const target = document.elementFromPoint(x, y);
const touch = document.createTouch(window, target, 1, x + scrollX, y + scrollY, x, y);
const down = type === "touchend" ? document.createTouchList() : document.createTouchList(touch);
target.dispatchEvent(new TouchEvent(type, {touches: down, targetTouches: down,
                                          changedTouches: document.createTouchList(touch), bubbles: true,
                                          cancelable: true, composed: true}));"""
# The page's console and uncaught errors from its load on (WebKit's WebDriver keeps no console log: they are
# recorded on the page once it has loaded).
RECORD = """if (!window.__errors) {
  window.__errors = [];
  window.__log = [];
  for (const level of ["debug", "log", "info", "warn", "error"]) {
    const write = console[level].bind(console);
    console[level] = (...a) => {
      window.__log.push(a.join(" "));
      if (level === "error") window.__errors.push(a.join(" "));
      write(...a);
    };
  }
  addEventListener("error", (e) => window.__errors.push("page error: " + e.message));
  addEventListener("unhandledrejection", (e) => window.__errors.push("page error: " + e.reason));
}"""
SETTLE = """const [want, after] = arguments, s = window.porcamoState;
return !!(s && !s.transition && s.scene === want.scene &&
          (want.moving || (s.resting && s.rests > after && (!want.idle || s.due > 1e5))));"""


def play(plan, env_display):
    """Plays `plan` (its url, steps and optional width and height in CSS pixels); the page's report."""
    from selenium import webdriver
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    for arg in plan.get("args", []):
        options.add_argument(arg)
    os.environ["DISPLAY"] = env_display
    browser = webdriver.WebKitGTK(executable_path=DRIVER, port=free_port(), options=options)
    report = {"errors": [], "log": [], "settled": [], "values": {}}
    try:
        viewport(browser, plan.get("width", WIDTH), plan.get("height", HEIGHT))
        report["viewport"] = browser.execute_script("return [innerWidth, innerHeight, devicePixelRatio]")
        js = browser.execute_script

        def until(check, seconds, *args):
            deadline = time.monotonic() + seconds
            while not js(check, *args):
                if time.monotonic() > deadline:
                    raise AssertionError("webkit: the page never had %s in %d s: it shows %s; errors %s" % (
                        args or check, seconds, js("return window.porcamoState || null"), report["errors"]))
                time.sleep(0.05)

        def recorded():
            got = js("const got = [window.__errors || [], window.__log || []];"
                     "window.__errors = []; window.__log = []; return got")
            report["errors"] += got[0]
            report["log"] += got[1]

        def open_page():
            until("return !!(window.Module && Module.calledRun)", 60)
            for source in [RECORD, *plan.get("inject", [])]:
                js(source)
            until("return !window.porcamoAssets || porcamoAssets.done", 60)

        browser.get(plan["url"])
        open_page()
        rests = 0
        for step in plan["steps"]:
            if "wait" in step:
                time.sleep(step["wait"])
            if "settle" in step:
                started = time.monotonic()
                until(SETTLE, 90, step["settle"], rests)
                report["settled"].append([step["settle"]["scene"], time.monotonic() - started])
            if "until" in step:
                until("return !!(%s)" % step["until"], 60)
            if "eval" in step:
                report["values"][step["as"]] = js("return " + step["eval"])
            if "tap" in step:
                rests = js("return window.porcamoState.rests")
                x, y = step["tap"]
                js(TOUCH, "touchstart", x, y)
                time.sleep(1 / 30)
                js(TOUCH, "touchend", x, y)
            if "shot" in step:
                browser.save_screenshot(step["shot"])
            if "reload" in step:
                recorded()
                browser.refresh()  # pagehide: the page copies its saves out
                open_page()
                rests = 0
            unknown = set(step) - {"wait", "settle", "until", "eval", "as", "tap", "shot", "reload"}
            if unknown:
                raise AssertionError("webkit: no such step here: %s" % sorted(unknown))
        recorded()
    finally:
        browser.quit()
    return report


def viewport(browser, width, height):
    """The window sized so that the page's own viewport is width x height (the window keeps some of its
    height, and maybe width, for itself)."""
    browser.set_window_size(width, height)
    inner = browser.execute_script("return [innerWidth, innerHeight]")
    browser.set_window_size(2 * width - inner[0], 2 * height - inner[1])
