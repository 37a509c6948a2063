// Runs before the game's module: says so plainly when the browser cannot run it.
(function () {
  'use strict';
  function show(text) {
    var box = document.getElementById('message');
    box.textContent = text;
    box.style.display = 'flex';
    document.getElementById('loading').style.display = 'none';
  }
  var canvas = document.getElementById('canvas');
  var gl = null;
  try { gl = document.createElement('canvas').getContext('webgl2'); } catch (e) { gl = null; }
  window.Module = {
    canvas: canvas,
    onRuntimeInitialized: function () { document.getElementById('loading').style.display = 'none'; },
    onAbort: function (what) { show('The game stopped: ' + what); },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
  if (!gl) {
    show('This browser cannot run the game: it has no WebGL 2. Try a current Chrome, Firefox or Safari.');
    return;  // without WebGL 2 the game could draw nothing: it is not even loaded
  }
  var script = document.createElement('script');
  script.src = 'gaterunner.js';
  script.async = true;
  document.body.appendChild(script);
  window.addEventListener('error', function (e) { if (e && e.message) console.error(e.message); });
})();
