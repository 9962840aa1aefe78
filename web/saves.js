// The page's saves: every key of the game's store as its own record in IndexedDB, read into memory before the
// game starts (the game's reads return at once from there) and written through, each change (or a clear's
// keys, together) in one IndexedDB transaction of its own. Tabs of the page share the records: a key that
// only grows (progress: the page's start names them) keeps the larger value, any other the later
// change; each commit is told to the other tabs, whose memory takes it by the same rule. A transaction the
// browser aborts (a full quota, an evicted database) leaves its changes waiting: the game is told that
// progress is not being saved, and every later change tries them all again until one commits. Once the saves
// hold progress, the browser is asked to keep them for good; where it refuses, the title says they may be
// cleared.
"use strict";
(() => {
  const dbName = "porcamo-saves", storeName = "keys";
  const values = new Map();  // what the game reads
  const changedAt = new Map();  // when each value was set (ms since the epoch), for the later change to win
  // A fraction of a millisecond of this tab's own, so that two tabs' changes in the same millisecond are still
  // one before the other, the same way in every tab.
  const tiebreak = Math.random() * 0.999;
  const pending = new Map();  // the changes no transaction has committed yet, by key
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("porcamo-saves") : null;
  let db = null, opening = null;
  // A database opened again after the browser closed it (evicted) may have lost every record: all of memory
  // goes into the next transaction, merged by the same rules.
  let writeAll = false;

  const saves = {
    refused: false,  // the browser refuses IndexedDB (a private window): memory only, for the session
    failing: false,  // the last transaction aborted; waiting changes are tried again with the next one
    // The browser keeps the saves only while it has room (persistent storage refused, or no way to ask): it may
    // clear them under storage pressure, or after weeks without a visit (Safari's engine).
    evictable: false,
    commits: 0, aborts: 0, closed: 0,  // for whoever watches the page from outside
  };
  Module.porcamoSaves = saves;
  // Prefixes of the keys that only grow, named by the game as it starts (after the saves are read): a visit
  // that finds progress stored asks then to keep it.
  let growing = [];
  Object.defineProperty(saves, "growing", {enumerable: true, get: () => growing, set: (prefixes) => {
    growing = prefixes;
    askToKeep();
  }});

  const grows = (key) => growing.some((prefix) => key.startsWith(prefix));
  const isRecord = (r) => r && Number.isInteger(r.v) && r.v >= -2147483648 && r.v <= 2147483647 &&
                          typeof r.t === "number";
  // What a key holds once a change meets what is stored (or what another tab committed).
  const merged = (key, stored, change) => {
    if (!isRecord(stored)) return change;
    if (grows(key)) return stored.v >= change.v ? stored : change;
    return stored.t > change.t ? stored : change;
  };

  // Another tab's commit, or a record read again: memory takes it by the rules, and a waiting change it
  // supersedes is dropped.
  const accept = (key, record) => {
    if (typeof key !== "string" || !isRecord(record)) return;
    const mine = {v: values.has(key) ? values.get(key) : record.v, t: changedAt.get(key) || 0};
    const kept = merged(key, record, mine);
    if (kept === mine) return;
    values.set(key, record.v);
    changedAt.set(key, record.t);
    const waiting = pending.get(key);
    if (waiting && merged(key, record, waiting) === record) pending.delete(key);
  };

  const setFailing = (failing, why) => {
    if (failing === saves.failing) return;
    saves.failing = failing;
    if (failing) console.warn("saves: IndexedDB took no change (" + why + "); progress is not being saved until it does");
    else console.info("saves: IndexedDB takes changes again");
    if (Module._porcamoSavesChanged) Module._porcamoSavesChanged();
  };

  const open = () => {
    if (db) return Promise.resolve(db);
    opening = opening || new Promise((resolve, reject) => {
      const request = indexedDB.open(dbName, 1);  // throws where storage is refused
      request.onupgradeneeded = () => request.result.createObjectStore(storeName);
      request.onsuccess = () => {
        const opened = request.result;
        const lost = () => {
          saves.closed++;
          if (db === opened) db = null;
          writeAll = true;
        };
        opened.onclose = lost;  // the browser closed it: evicted, or its files went away
        opened.onversionchange = () => { opened.close(); lost(); };
        db = opened;
        resolve(opened);
      };
      request.onerror = () => reject(request.error);
    }).finally(() => { opening = null; });
    return opening;
  };

  const readAll = async () => {
    const tx = (await open()).transaction(storeName, "readonly");
    const records = tx.objectStore(storeName);
    const asked = (request) => new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const [keys, found] = await Promise.all([asked(records.getAllKeys()), asked(records.getAll())]);
    return keys.map((key, i) => [key, found[i]]);
  };

  // One transaction with every waiting change, each merged with what is stored (read in the same
  // transaction, so another tab's commit in between is never overwritten), committed as soon as the last
  // record is written.
  const commit = () => {
    if (saves.refused) return;
    const all = writeAll;
    if (all) {
      for (const [key, v] of values) if (!pending.has(key)) pending.set(key, {key, v, t: changedAt.get(key) || 0});
    }
    if (!pending.size) return;
    const batch = [...pending.values()];
    open().then((opened) => {
      const tx = opened.transaction(storeName, "readwrite", {durability: "strict"});
      const records = tx.objectStore(storeName);
      const stored = [];
      let left = batch.length;
      for (const change of batch) {
        const read = records.get(change.key);
        read.onsuccess = () => {
          const record = merged(change.key, read.result, {v: change.v, t: change.t});
          if (record !== read.result) records.put(record, change.key);
          stored.push([change.key, record]);
          if (--left === 0 && tx.commit) tx.commit();
        };
      }
      tx.oncomplete = () => {
        saves.commits++;
        for (const change of batch) if (pending.get(change.key) === change) pending.delete(change.key);
        if (all) writeAll = false;
        for (const [key, record] of stored) accept(key, record);  // a larger value another tab had stored
        if (channel) channel.postMessage(stored);
        setFailing(false);
      };
      tx.onabort = () => {
        saves.aborts++;
        setFailing(true, tx.error ? tx.error.name + ": " + tx.error.message : "aborted");
      };
    }).catch((e) => {
      db = null;
      setFailing(true, e && e.message ? e.message : String(e));
    });
  };

  // A best-effort site's storage is the first a browser clears, so the saves ask to be kept for good once they
  // hold something worth keeping: at the first clear, or at a later visit's start (the browser's answer may
  // have changed with use). Once a page load; Chromium answers by its own measure of the site, Firefox asks the
  // player.
  let askedToKeep = false;
  const hasProgress = () => [...values].some(([key, v]) => grows(key) && v > 0);
  const askToKeep = () => {
    if (askedToKeep || saves.refused || !hasProgress()) return;
    askedToKeep = true;
    const storage = navigator.storage;
    const answered = (kept) => {
      saves.evictable = !kept;
      if (kept) console.info("saves: the browser keeps the saves for good");
      else console.warn("saves: the browser may clear the saves (persistent storage refused)");
    };
    if (!storage || typeof storage.persist !== "function") return answered(false);
    storage.persisted().then((kept) => kept || storage.persist()).then(answered, (e) => {
      console.warn("saves: the browser did not answer the request to keep the saves (" + (e && e.message) + ")");
      answered(false);
    });
  };

  // The store's browser side: reads, the changes of one write or one transaction ("key\nvalue\n" each),
  // whether progress is being saved, and everything held.
  saves.get = (key, fallback) => (values.has(key) ? values.get(key) : fallback);
  saves.write = (text) => {
    const lines = text.split("\n");
    const at = Date.now() + tiebreak;
    for (let i = 0; i + 1 < lines.length; i += 2) {
      const key = lines[i], v = Number(lines[i + 1]) | 0;
      values.set(key, v);
      changedAt.set(key, at);
      pending.set(key, {key, v, t: at});
    }
    commit();
    askToKeep();
  };
  saves.saving = () => !saves.refused && !saves.failing;
  saves.mayBeCleared = () => !saves.refused && saves.evictable;
  saves.entries = () => [...values].map(([key, v]) => key + "\n" + v + "\n").join("");

  if (channel) channel.onmessage = (event) => {
    if (Array.isArray(event.data)) for (const item of event.data) if (Array.isArray(item)) accept(item[0], item[1]);
  };
  // A tab coming back (from the background, or from the browser's page cache) reads what it may have missed;
  // one going away tries its waiting changes a last time.
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) commit();
    else if (!saves.refused) readAll().then((all) => all.forEach(([key, record]) => accept(key, record)), () => {});
  });
  window.addEventListener("pagehide", commit);

  // Read before the game starts: the page's start waits for it.
  let loaded = false;
  const load = (async () => {
    try {
      for (const [key, record] of await readAll()) {
        if (typeof key === "string" && isRecord(record)) {
          values.set(key, record.v);
          changedAt.set(key, record.t);
        } else {
          console.warn("saves: a record that is not the game's is left alone (" + String(key) + ")");
        }
      }
    } catch (e) {
      saves.refused = true;
      console.warn("saves: progress is not being saved in this browser (" + (e && e.message ? e.message : e) + ")");
    }
    loaded = true;
  })();
  (Module.preRun = Module.preRun || []).push(() => {
    if (loaded) return;
    Module.addRunDependency("saves");
    load.then(() => Module.removeRunDependency("saves"));
  });
})();
