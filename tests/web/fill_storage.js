// IndexedDB that fills up while the test says so (window.__storageFull): every write to it is refused then.
(() => {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.__storageFull) throw new DOMException("the disk is full", "QuotaExceededError");
    return put.apply(this, args);
  };
})();
