// The page's asset loader. The asset tree sits beside the page as plain files (assets/), with its load order
// (assets/load-order.json, written by the asset bake): what the game reads from launch to the title at rest is
// fetched before the game starts, in the one language the page gives the game; the music and the later
// scenes' files follow while the title shows. Until they are all in place the page holds the player's input
// under a small "loading" sign, so that no scene opens with its pictures missing. A file that cannot be
// fetched is a warning and a message on the page; the game goes on with what it has.
"use strict";
(() => {
  const served = "assets/";  // where the tree is served, beside the page
  const root = "/Resources";  // where the game reads its assets in the page's file system

  // The game's languages: ja on a Japanese browser, zh on a Chinese one, en otherwise. The page tells the game
  // which one it fetched for (Module.assetLanguage), so that both always agree.
  const languageOf = (code) => {
    const lang = String(code || "").toLowerCase().split(/[-_.@]/)[0];
    return lang === "ja" || lang === "zh" ? lang : "en";
  };
  const language = languageOf((navigator.languages && navigator.languages[0]) || navigator.language);
  Module.assetLanguage = language;

  // What the loader has done, for the page's own sign and for whoever drives the page from outside.
  const state = {language, arrived: [], missing: [], done: false, message: ""};
  window.porcamoAssets = state;

  // The tree's paths come from the server: only plain relative paths inside the tree are fetched or written.
  const safePath = (path) => typeof path === "string" && /^[A-Za-z0-9_][A-Za-z0-9_.\-\/]*$/.test(path) &&
                             !path.split("/").some((part) => part === "" || part === "." || part === "..");
  const url = (path) => served + path.split("/").map(encodeURIComponent).join("/");

  // A file's bytes, read as they arrive: each piece tells `arriving`, so a slow line is told from a stalled one.
  const fetchBytes = async (path, signal, arriving) => {
    const response = await fetch(url(path), {signal});
    if (!response.ok) throw new Error("HTTP " + response.status);
    if (!response.body || !response.body.getReader) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const pieces = [];
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      pieces.push(value);
      size += value.length;
      arriving();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
    return bytes;
  };

  // A group gives up on the files still out when no byte of any has come for this long: a stalled host is a
  // failure the player is told about, not a sign that never goes. (A slow line keeps bytes coming.)
  const stallSeconds = 20;

  // One group's files, all asked for at once; what fails is named in the result, not thrown.
  const fetchGroup = async (group) => {
    const files = (group && Array.isArray(group.files)) ? group.files : [];
    const stop = new AbortController();
    let stalled = false, watchdog = 0;
    const progress = () => {
      clearTimeout(watchdog);
      watchdog = setTimeout(() => { stalled = true; stop.abort(); }, stallSeconds * 1000);
    };
    progress();
    const results = await Promise.all(files.map(async (file) => {
      const path = file && file.path;
      if (!safePath(path)) return {path: String(path), error: "not a path inside the asset tree"};
      try {
        const bytes = await fetchBytes(path, stop.signal, progress);
        progress();
        return {path, bytes};
      } catch (e) {
        return {path, error: stalled ? "nothing came for " + stallSeconds + " s" : (e.message || String(e))};
      }
    }));
    clearTimeout(watchdog);
    return {name: group ? group.name : "?", results};
  };

  // Writes a fetched group under the game's asset root; a file that did not come is a warning, once.
  const put = (fetched) => {
    const FS = Module.FS;
    const lost = [];
    for (const {path, bytes, error} of fetched.results) {
      if (error) {
        lost.push(path + " (" + error + ")");
        continue;
      }
      const full = root + "/" + path;
      FS.mkdirTree(full.slice(0, full.lastIndexOf("/")));
      FS.writeFile(full, bytes);
    }
    if (lost.length) {
      state.missing.push(...lost);
      console.warn("assets: " + lost.length + " file(s) of the group \"" + fetched.name +
                   "\" could not be fetched; the game goes on without them: " + lost.join(", "));
    }
    state.arrived.push(fetched.name);
  };

  const sign = document.createElement("div");
  sign.id = "asset-sign";
  // Over the whole page so that no tap reaches the game; its words on a band that dims the title's buttons.
  sign.style.cssText = "position:fixed;inset:0;z-index:10;display:none;touch-action:none;";
  const words = document.createElement("div");
  words.style.cssText = "position:absolute;left:0;right:0;bottom:8vh;height:28vh;display:flex;" +
                        "align-items:center;justify-content:center;text-align:center;box-sizing:border-box;" +
                        "padding:0 24px;background:rgba(0,0,0,.45);color:#fff;font:bold 18px sans-serif;" +
                        "text-shadow:0 1px 3px #000;pointer-events:none;";
  sign.appendChild(words);
  const say = (text) => {
    words.textContent = text;
    words.style.display = text ? "flex" : "none";
  };
  const show = (text, holding) => {
    say(text);
    sign.style.display = "flex";
    sign.style.pointerEvents = holding ? "auto" : "none";
    if (!document.body.contains(sign)) document.body.appendChild(sign);
  };
  // A touch on the sign is no tap (and makes no mouse events), but still wakes the page's sound.
  sign.addEventListener("touchstart", (e) => e.preventDefault(), {passive: false});
  sign.addEventListener("touchend", (e) => e.preventDefault(), {passive: false});
  // Keys and the mouse reach the game on the window and the document as they bubble: held below the document
  // while loading, so the page's sound still starts at the player's first gesture (a listener on the document).
  let holding = false;
  for (const kind of ["keydown", "keyup", "keypress", "mousedown", "mouseup"]) {
    document.documentElement.addEventListener(kind, (e) => { if (holding) e.stopPropagation(); }, true);
  }

  const failed = (what) => {
    state.message = "Some of the game could not be loaded (" + what + "); reload the page to try again.";
    console.warn("assets: " + state.message);
  };

  // The order, fetched as the page opens, beside the game's code; then the first groups.
  // Without it the game starts with nothing beyond its code (null: said once, here).
  const order = fetch(served + "load-order.json").then((response) => {
    if (!response.ok) throw new Error("HTTP " + response.status);
    return response.json();
  }).then((manifest) => {
    if (!manifest || !Array.isArray(manifest.groups)) throw new Error("no groups");
    return manifest.groups;
  }).catch((e) => {
    failed(served + "load-order.json: " + (e.message || e));
    return null;
  });
  const groupNamed = (groups, name) => {
    const group = groups.find((g) => g && g.name === name);
    if (!group) failed("no group \"" + name + "\" in the load order");
    return group;
  };
  const first = order.then((groups) => groups ? Promise.all(
    ["first", "first-" + language].map((name) => groupNamed(groups, name)).filter(Boolean).map(fetchGroup)) : []);

  const tellGame = () => { if (Module._porcamo_assets_arrived) Module._porcamo_assets_arrived(); };

  // What a group could not fetch is asked for again later in the session, less often each time (a host or a
  // line that comes back brings the music back without a reload).
  const retryDelays = [15, 30, 60, 120, 300];
  const retryLater = (group, fetched, attempt = 0) => {
    const lost = new Set(fetched.results.filter((r) => r.error).map((r) => r.path));
    if (!lost.size || attempt >= retryDelays.length) return;
    setTimeout(async () => {
      const again = await fetchGroup({name: group.name, files: group.files.filter((f) => lost.has(f.path))});
      const came = again.results.filter((r) => !r.error);
      if (came.length) {
        put({name: group.name, results: came});
        const paths = new Set(came.map((r) => r.path));
        state.missing = state.missing.filter((m) => !paths.has(m.split(" (")[0]));
        console.info("assets: " + came.length + " file(s) of the group \"" + group.name + "\" came on a retry");
        tellGame();
      }
      retryLater(group, again, attempt + 1);
    }, (window.porcamoRetrySeconds || retryDelays[attempt]) * 1000);
  };

  // After the game's first frame: the music, then the later scenes, while the title shows.
  const rest = async (groups) => {
    if (!groups) return;
    holding = true;
    show("", true);
    // The words only when it takes long enough to be seen (a fast network shows nothing at all).
    const slow = setTimeout(() => { if (holding) say("Loading…"); }, 500);
    for (const name of ["music", "later"]) {
      const group = groupNamed(groups, name);
      if (!group) continue;
      const fetched = await fetchGroup(group);
      put(fetched);
      // A sound the game asked for before its file arrived is asked for again.
      tellGame();
      retryLater(group, fetched);
    }
    clearTimeout(slow);
  };
  const finish = () => {
    holding = false;
    if (state.missing.length && !state.message) failed(state.missing.length + " file(s) missing");
    state.done = true;
    if (state.message) {
      // At the top, off the title's buttons, which work again by now.
      words.style.bottom = "auto";
      words.style.top = "0";
      words.style.height = "auto";
      words.style.minHeight = "12vh";
      show(state.message, false);
      setTimeout(() => { sign.style.display = "none"; }, 10000);
    } else {
      sign.remove();
    }
  };

  const chain = (list, step) => [].concat(list || [], step);
  Module.preRun = chain(Module.preRun, () => {
    Module.addRunDependency("assets");
    first.then((fetched) => fetched.forEach(put))
      .catch((e) => failed(e.message || String(e)))
      .finally(() => Module.removeRunDependency("assets"));
  });
  Module.postRun = chain(Module.postRun, () => {
    // The game asked for its first animation frame as it started; this one comes after it, once drawn.
    requestAnimationFrame(() => {
      order.then(rest)
        .catch((e) => failed(e.message || String(e)))
        .finally(finish);
    });
  });
})();
