// The page's service worker: it keeps one build of the page (its code, the page's own files and the asset packs
// of its load order, in the player's language) in a cache named by the build's hash, and serves the page from
// there, so the game opens with no network. The build step fills in BUILD and FILES. The page registers it only
// once its loader has every group in, so that its install finds the packs in the browser's cache instead of
// fetching them over the line the loader needs.
//
// One build at a time, whole: a new build's worker fetches every file of it, checks each against the hash the
// build wrote down (a host changed mid-way fails the install, and the old build stays), and waits; it takes over
// only once no page of the old build is open, and only then is the old cache deleted. A page is thus always
// served by one worker, from one build's cache, never a mix of the two.
//
// Only the build's own files are answered here: the promotion server's replies and anything else go to the
// network as they would without a worker, and are never cached.
"use strict";
const BUILD = "@BUILD@";
const FILES = @FILES@;  // {all: [[path, sha256 hex], ...], languages: {en: [...], ja: [...], zh: [...]}}
const CACHE = "porcamo-" + BUILD;
const scope = new URL(self.registration.scope);

// The same rule as the page's asset loader: ja, zh, en otherwise.
const language = (() => {
  const code = String((navigator.languages && navigator.languages[0]) || navigator.language || "").toLowerCase();
  const lang = code.split(/[-_.@]/)[0];
  return lang === "ja" || lang === "zh" ? lang : "en";
})();
const listed = new Set([...FILES.all, ...Object.values(FILES.languages).flat()].map(([path]) => path));

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
// A name that carries its content's hash (the asset packs) never changes under that name.
const hashed = (path) => /\.[0-9a-f]{8,}\.[a-z0-9]+$/.test(path);
const fetchChecked = async (cache, [path, sha]) => {
  const url = new URL(path, scope).href;
  // A file under a fixed name is asked of the host again (one the page has just fetched comes back as a small
  // "not modified"); a pack is taken from the browser's cache, where the page's loader has just put it, with no
  // request at all. Both are checked against the build's hash below, so a stale copy never makes its way in.
  const response = await fetch(url, {cache: hashed(path) ? "default" : "no-cache"});
  if (!response.ok) throw new Error(path + ": HTTP " + response.status);
  const digest = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  if (digest !== sha) throw new Error(path + ": not the file of build " + BUILD);
  await cache.put(url, response);
};

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all([...FILES.all, ...(FILES.languages[language] || [])].map((file) => fetchChecked(cache, file)));
    } catch (err) {
      await caches.delete(CACHE);
      throw err;
    }
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("porcamo-") && name !== CACHE) await caches.delete(name);
    }
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let path = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  if (path === "" && request.mode === "navigate") path = "index.html";
  if (!listed.has(path)) return;
  event.respondWith((async () => {
    // The page's address may carry a query (the promotion server's): the file is the same.
    const hit = await caches.match(new URL(path, scope).href, {cacheName: CACHE});
    return hit || fetch(request);
  })());
});
