// Test programs under node: getenv sees node's environment, as a native test sees its own
// (emscripten's C library otherwise starts from a made-up one, HOME=/home/web_user and so on).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof ENV === 'undefined') return;  // the program never reads its environment
  for (var name in process.env) ENV[name] = process.env[name];
});

// emscripten's utimensat on node's file system hands node milliseconds where it takes seconds,
// which dates a file thousands of years ahead; a time that large is read as milliseconds.
(function () {
  var fs = require('fs');
  var utimes = fs.utimesSync;
  var seconds = function (t) { return typeof t === 'number' && t > 1e11 ? t / 1000 : t; };
  fs.utimesSync = function (path, atime, mtime) { return utimes(path, seconds(atime), seconds(mtime)); };
})();
