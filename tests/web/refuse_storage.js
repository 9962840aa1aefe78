// A browser that refuses storage, as a private window may: every IndexedDB open is refused.
IDBFactory.prototype.open = function () {
  throw new DOMException("storage is refused in this window", "SecurityError");
};
