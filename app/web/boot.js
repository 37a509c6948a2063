// Runs before the game's module: says so plainly when the browser cannot run it, downloads the
// module and its data with a progress bar (both asked for by the page's preload links, so they
// come in parallel from the first round trip), then starts the module on the downloaded bytes.
// Also: the long-press menu guard, and the offline worker's registration.
//
// The page names the build's files (content-hashed) in the boot script's data-files attribute:
// {"gaterunner.js": {"url": "gaterunner.1a2b3c4d.js", "size": 123}, ...}. Without it (a build
// folder opened as it is) the plain names are used.
(function () {
  'use strict';
  var script = document.currentScript;
  var files = {};
  try { files = JSON.parse((script && script.getAttribute('data-files')) || '{}') || {}; } catch (e) { files = {}; }
  function url(name) { return files[name] && files[name].url ? files[name].url : name; }
  function size(name) { return files[name] && files[name].size > 0 ? files[name].size : 0; }

  function show(text) {
    var box = document.getElementById('message');
    box.textContent = text;
    box.style.display = 'flex';
    document.getElementById('loading').style.display = 'none';
  }
  function progress(fraction, text) {
    var bar = document.getElementById('progress');
    if (bar) bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    var label = document.getElementById('loading-text');
    if (label && text) label.textContent = text;
  }

  var canvas = document.getElementById('canvas');
  // A long press on the game opens no menu (in script: the page's policy runs no inline code).
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  window.addEventListener('error', function (e) { if (e && e.message) console.error(e.message); });

  var gl = null;
  try { gl = document.createElement('canvas').getContext('webgl2'); } catch (e) { gl = null; }
  if (!gl) {
    show('This browser cannot run the game: it has no WebGL 2. Try a current Chrome, Firefox or Safari.');
    return;  // without WebGL 2 the game could draw nothing: it is not even loaded
  }

  // Downloads one file, counting its bytes as they come in.
  var received = {};
  var total = size('gaterunner.wasm') + size('gaterunner.data');
  function report() {
    var got = 0;
    for (var k in received) got += received[k];
    if (total > 0) progress(got / total, 'Loading… ' + Math.min(100, Math.round((100 * got) / total)) + ' %');
  }
  function download(name) {
    return fetch(url(name), { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [];
      var length = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(length);
            var at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all.buffer;
          }
          parts.push(step.value);
          length += step.value.length;
          received[name] = length;
          report();
          return pump();
        });
      }
      return pump();
    });
  }

  var failed = false;
  function fail(what) {
    if (failed) return;
    failed = true;
    show('The game could not be loaded: ' + what + '\nCheck the connection and reload the page.');
  }

  // While the page asks a phone held sideways to turn upright (index.html's rotate hint), the
  // game waits.
  var sideways = window.matchMedia ? window.matchMedia('(orientation: landscape) and (max-height: 500px) and (pointer: coarse)') : null;
  function cover() {
    if (window.Module && window.Module._gr_page_cover) window.Module._gr_page_cover(sideways && sideways.matches ? 1 : 0);
  }
  if (sideways) {
    if (sideways.addEventListener) sideways.addEventListener('change', cover);
    else if (sideways.addListener) sideways.addListener(cover);
  }

  window.Module = {
    canvas: canvas,
    locateFile: function (path) { return url(path); },
    onRuntimeInitialized: function () { document.getElementById('loading').style.display = 'none'; },
    postRun: [cover],
    onAbort: function (what) { show('The game stopped: ' + what); },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };

  Promise.all([download('gaterunner.wasm'), download('gaterunner.data')]).then(function (got) {
    progress(1, 'Starting…');
    window.Module.wasmBinary = new Uint8Array(got[0]);
    var data = got[1];
    window.Module.getPreloadedPackage = function () { var d = data; data = null; return d; };
    var game = document.createElement('script');
    game.src = url('gaterunner.js');
    game.async = true;
    game.onerror = function () { fail('gaterunner.js did not load.'); };
    document.body.appendChild(game);
  }, function (e) { fail(e && e.message ? e.message : String(e)); });

  // The offline worker: caches this build's files, so a returning player starts from them and
  // an offline reload still plays. Only where the page is served (not from a file).
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol) && script && script.getAttribute('data-worker')) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register(script.getAttribute('data-worker')).catch(function (e) {
        console.warn('The offline copy could not be set up: ' + (e && e.message ? e.message : e));
      });
    });
  }
})();
