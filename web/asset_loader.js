// The page's asset loader. The asset tree sits beside the page in one pack per group of its load order
// (assets/*.pack, named by their contents; assets/load-order.json says where each file lies in its pack). What
// the game reads from launch to the title at rest is fetched before the game starts, in the one language the
// page gives the game; the other groups follow one after another while the title shows, in the order a player
// needs them. The title takes taps at once: a scene whose groups are not in yet waits for them (the game asks,
// groupIn), under a small bar of their progress (waitFor), and opens as they arrive. A pack that cannot be
// fetched is tried again, then named on the page; the game goes on with what it has.
"use strict";
(() => {
  const served = "assets/";  // where the packs are served, beside the page
  const root = "/Resources";  // where the game reads its assets in the page's file system

  // The game's languages: ja on a Japanese browser, zh on a Chinese one, en otherwise. The page tells the game
  // which one it fetched for (Module.assetLanguage), so that both always agree.
  const languageOf = (code) => {
    const lang = String(code || "").toLowerCase().split(/[-_.@]/)[0];
    return lang === "ja" || lang === "zh" ? lang : "en";
  };
  const language = languageOf((navigator.languages && navigator.languages[0]) || navigator.language);
  Module.assetLanguage = language;

  // What the loader has done, for the page's own bar and message and for whoever drives the page from outside:
  // the groups arrived (or given up on) in order, the files missing, and whether every group is in.
  const state = {language, arrived: [], arrivedAt: {}, missing: [], done: false, message: "", waiting: []};
  window.porcamoAssets = state;

  // The tree's paths and the packs' names come from the server: only plain relative paths are fetched or written.
  const safePath = (path) => typeof path === "string" && /^[A-Za-z0-9_][A-Za-z0-9_.\-\/]*$/.test(path) &&
                             !path.split("/").some((part) => part === "" || part === "." || part === "..");

  // The groups of the load order that this page fetches (its language's, and those of none), by name; each
  // with what has come of it. Null until the order is in, or when it could not be had.
  let groups = null;
  const ours = (group) => group && typeof group.name === "string" && (!group.language || group.language === language);
  // The game names a group without its language ("title"): the group of that name and the page's language's
  // ("title-en") are meant, whichever the order has.
  const resolve = (name) => groups ? [name, name + "-" + language].map((n) => groups.get(n)).filter(Boolean) : [];

  // A pack's bytes, read as they arrive: each piece is counted into its group, so a slow line is told from a
  // stalled one and the bar moves.
  const fetchPack = async (group, signal, arriving) => {
    const response = await fetch(served + group.pack, {signal});
    if (!response.ok) throw new Error("HTTP " + response.status);
    const bytes = new Uint8Array(group.bytes);
    let at = 0;
    const take = (piece) => {
      if (at + piece.length > bytes.length) throw new Error("more bytes than the load order says");
      bytes.set(piece, at);
      at += piece.length;
      group.got = at;
      arriving();
    };
    if (!response.body || !response.body.getReader) {
      take(new Uint8Array(await response.arrayBuffer()));
    } else {
      const reader = response.body.getReader();
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        take(value);
      }
    }
    if (at !== bytes.length) throw new Error("a pack of " + at + " bytes, not " + bytes.length);
    return bytes;
  };

  // A pack gives up when no byte of it has come for this long: a stalled host is a failure the player is told
  // about, not a wait that never ends. (A slow line keeps bytes coming.) A test may shorten it.
  const stallSeconds = () => window.porcamoStallSeconds || 20;
  const attempt = async (group) => {
    const stop = new AbortController();
    let stalled = false, watchdog = 0;
    const progress = () => {
      clearTimeout(watchdog);
      watchdog = setTimeout(() => { stalled = true; stop.abort(); }, stallSeconds() * 1000);
      drawBar();
    };
    progress();
    try {
      return await fetchPack(group, stop.signal, progress);
    } catch (e) {
      throw new Error(stalled ? "nothing came for " + stallSeconds() + " s" : (e.message || String(e)));
    } finally {
      clearTimeout(watchdog);
    }
  };

  // Writes a pack's files under the game's asset root.
  const put = (group, bytes) => {
    const FS = Module.FS;
    for (const file of group.files) {
      const full = root + "/" + file.path;
      FS.mkdirTree(full.slice(0, full.lastIndexOf("/")));
      FS.writeFile(full, bytes.subarray(file.offset, file.offset + file.bytes));
    }
  };

  // The page's message, at the top, off the title's buttons.
  const sign = document.createElement("div");
  sign.id = "asset-sign";
  sign.style.cssText = "position:fixed;left:0;right:0;top:0;min-height:12vh;z-index:10;display:none;" +
                       "align-items:center;justify-content:center;text-align:center;box-sizing:border-box;" +
                       "padding:0 24px;background:rgba(0,0,0,.45);color:#fff;font:bold 18px sans-serif;" +
                       "text-shadow:0 1px 3px #000;pointer-events:none;";
  let signTimer = 0;
  const failed = (what) => {
    state.message = "Some of the game could not be loaded (" + what + "); reload the page to try again.";
    console.warn("assets: " + state.message);
    sign.textContent = state.message;
    sign.style.display = "flex";
    if (!document.body.contains(sign)) document.body.appendChild(sign);
    clearTimeout(signTimer);
    signTimer = setTimeout(() => { sign.style.display = "none"; }, 10000);
  };

  // The bar of the groups a scene waits for: small, low on the screen, over the scene the player is leaving.
  const bar = document.createElement("div");
  bar.id = "asset-bar";
  bar.setAttribute("role", "progressbar");
  bar.setAttribute("aria-label", "Loading");
  bar.style.cssText = "position:fixed;left:30%;right:30%;bottom:6vh;height:8px;z-index:10;border-radius:4px;" +
                      "background:rgba(255,255,255,.3);box-shadow:0 0 0 2px rgba(0,0,0,.5);overflow:hidden;" +
                      "pointer-events:none;display:none;";
  const fill = document.createElement("div");
  fill.style.cssText = "height:100%;width:0;background:#f0c040;";
  bar.appendChild(fill);
  const drawBar = () => {
    const waited = state.waiting.flatMap(resolve).filter((g) => !g.in);
    if (!waited.length) {
      bar.style.display = "none";
      return;
    }
    const total = waited.reduce((sum, g) => sum + g.bytes, 0);
    const got = waited.reduce((sum, g) => sum + (g.got || 0), 0);
    const share = total ? got / total : 0;
    fill.style.width = (100 * share).toFixed(1) + "%";
    bar.setAttribute("aria-valuenow", String(Math.round(100 * share)));
    bar.style.display = "block";
    if (!document.body.contains(bar)) document.body.appendChild(bar);
  };
  // Asked by the game: whether a group is in (one the order does not have is: there is nothing to wait for),
  // and which groups it now waits for (none: the wait is over).
  state.groupIn = (name) => resolve(name).every((g) => g.in);
  // The pixel size of a picture the order lists, as [width, height] (null when it does not).
  let sizes = null;
  state.pictureSize = (path) => {
    if (!sizes) sizes = new Map([...(groups || new Map()).values()].flatMap((g) => g.files).map((f) => [f.path, f.size]));
    const size = sizes.get(path);
    return Array.isArray(size) && size.length === 2 ? size : null;
  };
  state.waitFor = (names) => {
    state.waiting = names;
    drawBar();
  };

  const tellGame = () => { if (Module._porcamo_assets_arrived) Module._porcamo_assets_arrived(); };
  const retrySeconds = (delay) => (window.porcamoRetrySeconds || delay) * 1000;
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

  // A group's pack, tried a few times before it is named on the page; once given up on the group counts as in
  // (a scene waiting for it opens with what it has) and is asked for again later in the session, less often
  // each time (a host or a line that comes back brings the files back without a reload).
  const soonRetries = [1, 3];
  const laterRetries = [15, 30, 60, 120, 300];
  const arrived = (group, bytes) => {
    put(group, bytes);
    group.in = true;
    group.got = group.bytes;
    if (!state.arrived.includes(group.name)) state.arrived.push(group.name);
    state.arrivedAt[group.name] = performance.now();
    tellGame();
    drawBar();
  };
  const load = async (group) => {
    let error;
    for (let tries = 0; tries <= soonRetries.length; ++tries) {
      if (tries) await sleep(retrySeconds(soonRetries[tries - 1]));
      try {
        arrived(group, await attempt(group));
        if (tries) console.info("assets: the group \"" + group.name + "\" came on a retry");
        return;
      } catch (e) {
        error = e;
        group.got = 0;
        console.info("assets: the group \"" + group.name + "\" (" + group.pack + ") failed: " + e.message);
      }
    }
    const lost = group.files.map((f) => f.path);
    state.missing.push(...lost.map((path) => path + " (" + error.message + ")"));
    console.warn("assets: " + lost.length + " file(s) of the group \"" + group.name + "\" could not be fetched (" +
                 group.pack + ": " + error.message + "); the game goes on without them: " + lost.join(", "));
    failed(group.pack + ": " + error.message);
    group.in = true;  // given up on: nothing waits for it any longer
    if (!state.arrived.includes(group.name)) state.arrived.push(group.name);
    tellGame();
    drawBar();
    retryLater(group);
  };
  const retryLater = (group, round = 0) => {
    if (round >= laterRetries.length) return;
    setTimeout(async () => {
      try {
        arrived(group, await attempt(group));
        state.missing = state.missing.filter((m) => !group.files.some((f) => m.startsWith(f.path + " (")));
        console.info("assets: the group \"" + group.name + "\" came on a retry");
      } catch (e) {
        retryLater(group, round + 1);
      }
    }, retrySeconds(laterRetries[round]));
  };

  // The order, fetched as the page opens, beside the game's code. Without it the game starts with nothing
  // beyond its code (said once, here), and no scene waits.
  const order = fetch(served + "load-order.json").then((response) => {
    if (!response.ok) throw new Error("HTTP " + response.status);
    return response.json();
  }).then((manifest) => {
    if (!manifest || !Array.isArray(manifest.groups)) throw new Error("no groups");
    const list = manifest.groups.filter(ours).filter((g) => {
      const sound = safePath(g.pack) && Number.isInteger(g.bytes) && Array.isArray(g.files) &&
                    g.files.every((f) => f && safePath(f.path) && Number.isInteger(f.offset) &&
                                         Number.isInteger(f.bytes) && f.offset >= 0 && f.offset + f.bytes <= g.bytes);
      if (!sound) console.warn("assets: the group \"" + g.name + "\" of the load order is malformed; skipped");
      return sound;
    });
    groups = new Map(list.map((g) => [g.name, Object.assign(g, {got: 0, in: false})]));
    return list;
  }).catch((e) => {
    failed(served + "load-order.json: " + (e.message || e));
    return [];
  });
  const isFirst = (group) => group.name === "first" || group.name === "first-" + language;
  const first = order.then((list) => list.filter(isFirst));

  // Once every group is in: the page's other parts (its service worker) may use the line.
  const finish = () => {
    state.done = true;
    window.dispatchEvent(new Event("porcamo-assets-done"));
  };

  const chain = (list, step) => [].concat(list || [], step);
  Module.preRun = chain(Module.preRun, () => {
    Module.addRunDependency("assets");
    first.then((list) => Promise.all(list.map(load)))
      .catch((e) => failed(e.message || String(e)))
      .finally(() => Module.removeRunDependency("assets"));
  });
  Module.postRun = chain(Module.postRun, () => {
    // The game asked for its first animation frame as it started; this one comes after it, once drawn. The
    // rest, one group at a time, so the line brings what the player needs next first.
    requestAnimationFrame(() => {
      order.then(async (list) => {
        for (const group of list) if (!isFirst(group)) await load(group);
      }).catch((e) => failed(e.message || String(e)))
        .finally(finish);
    });
  });
})();
