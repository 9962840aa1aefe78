// The page's life around the game: where the game's own log goes, the host's configuration read before the
// game starts, and the browser's back as the game's back.
"use strict";
(() => {
  Module.pageLife = true;
  // The game's log lines ("I/Tag: text") are for whoever debugs the page: on the console's debug level unless
  // the address asks for them (?log); its warnings and errors stay warnings and errors.
  const loud = new URLSearchParams(location.search).has("log");
  const line = (text) => {
    const level = /^[VDIWEF]\//.test(text) ? text.charAt(0) : "";
    if (level === "E" || level === "F") console.error(text);
    else if (level === "W") console.warn(text);
    else if (loud) console.log(text);
    else console.debug(text);
  };
  Module.print = line;
  // Lines that are not the game's own are the runtime's, which are its warnings.
  Module.printErr = (text) => (/^[VDIWEF]\//.test(text) ? line(text) : console.warn(text));

  const chain = (list, step) => [].concat(list || [], step);

  // The host's own choices for its page (config.json beside index.html: {"server": "https://…"}, the promotion
  // server), asked for as the page opens (beside the code, not after it) and in before the game starts; none is
  // no fault.
  const config = fetch("config.json", {cache: "no-cache"})
    .then((response) => (response.ok ? response.json() : null))
    .then((config) => { if (config && typeof config === "object") Module.pageConfig = config; })
    .catch((e) => console.warn("page: config.json is not usable (" + (e.message || e) + ")"));
  Module.preRun = chain(Module.preRun, () => {
    Module.addRunDependency("config");
    config.finally(() => Module.removeRunDependency("config"));
  });

  // The browser's back goes through the game's back: the page keeps one history entry of its own over the one
  // it was opened at. Back pops it; the game takes the back (a dialog closes, a scene goes back) and the entry
  // is put again, or, where the game has no back (the title), the page leaves as a phone's back key does.
  // Browsers skip entries put without a gesture, so it is put at the player's first one.
  let kept = false;
  const keep = () => {
    if (kept || !Module.calledRun) return;
    kept = true;
    history.pushState({porcamo: true}, "");
  };
  for (const kind of ["pointerup", "keydown"]) window.addEventListener(kind, keep, true);
  window.addEventListener("popstate", () => {
    if (!kept) return;
    kept = false;
    if (Module._porcamo_back_key && Module._porcamo_back_key()) keep();
    else history.back();
  });
})();
