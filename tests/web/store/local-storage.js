// A page's local storage for the store test under node: an in-memory Storage with a quota, as a
// browser has (setItem throws QuotaExceededError when the item would not fit). window exists
// only to hold it. The test controls it through globalThis.grTestStorage.
(function () {
  var items = new Map();
  var control = {
    quota: 5 * 1024 * 1024,  // UTF-16 code units of keys and values, as browsers count them
    reset: function () { items.clear(); control.quota = 5 * 1024 * 1024; },
    used: function () {
      var n = 0;
      items.forEach(function (value, key) { n += key.length + value.length; });
      return n;
    },
  };
  var storage = {
    get length() { return items.size; },
    key: function (i) { var keys = Array.from(items.keys()); return i < keys.length ? keys[i] : null; },
    getItem: function (key) { key = String(key); return items.has(key) ? items.get(key) : null; },
    setItem: function (key, value) {
      key = String(key);
      value = String(value);
      var old = items.has(key) ? key.length + items.get(key).length : 0;
      if (control.used() - old + key.length + value.length > control.quota) {
        var error = new Error('The quota has been exceeded.');
        error.name = 'QuotaExceededError';
        throw error;
      }
      items.set(key, value);
    },
    removeItem: function (key) { items.delete(String(key)); },
    clear: function () { items.clear(); },
  };
  globalThis.window = { localStorage: storage };
  globalThis.grTestStorage = control;
})();
