// The page's worker: ztd-audit's stages (the module that follows this script) run here, on the
// dropped archive or folder, which WORKERFS reads in slices of the File without copying it whole.
// The page sends {kind: 'archive', file} or {kind: 'folder', name, files: [{path, file}]}, then
// {chosen: [config indices] or null}; the worker answers with the configs, the progress of the
// members read, and at the end either the four outputs as Blobs or the program's message.
// Only Module is global: the module's own code, which follows, defines global functions of its
// own (run, among others).
var Module = (function () {
'use strict';
var errorText = '';
var progressShown = -1;
var progressTime = 0;
var pending = [];
var module = {
  print: function () {},
  printErr: function (line) {
    errorText += line + '\n';
  },
  // Told after each member; the page hears of it at most every 50 ms and at the end.
  onProgress: function (done, total) {
    var now = Date.now();
    if (done !== total && now - progressTime < 50) return;
    progressTime = now;
    if (done === progressShown) return;
    progressShown = done;
    postMessage({type: 'progress', done: done, total: total});
  },
  onRuntimeInitialized: function () {
    var queued = pending;
    pending = null;
    queued.forEach(handle);
  },
};

self.onmessage = function (event) {
  if (pending) pending.push(event.data);
  else handle(event.data);
};

var archiveName = '';

function handle(message) {
  if (message.kind) open(message);
  else run(message.chosen);
}

// The archive in /in, and under its own name in the current folder /work, where the cleaned
// copy is written beside it.
function mount(message) {
  FS.mkdir('/in');
  FS.mkdir('/work');
  FS.mkdir('/out');
  if (message.kind === 'archive') {
    archiveName = message.file.name;
    FS.mount(WORKERFS, {blobs: [{name: archiveName, data: message.file}]}, '/in');
  } else {
    archiveName = message.name;
    var top = '/in/' + archiveName;
    FS.mkdir(top);
    FS.mount(WORKERFS, {
      blobs: message.files.map(function (entry) {
        return {name: entry.path, data: entry.file};
      })
    }, top);
    // A browser gives no file modes: the files are read as a checkout's plain files are.
    message.files.forEach(function (entry) {
      var path = top + '/' + entry.path;
      FS.utime(path, entry.file.lastModified, entry.file.lastModified);
      FS.chmod(path, 420 /* 0644 */);
    });
  }
  FS.symlink('/in/' + archiveName, '/work/' + archiveName);
  FS.chdir('/work');
}

function fail(code) {
  postMessage({type: 'failed', code: code, message: errorText});
}

function open(message) {
  try {
    mount(message);
  } catch (error) {
    errorText = 'ztd-audit: ' + (message.name || message.file.name) + ': cannot be opened\n';
    return fail(66);
  }
  var code = Module._ztd_page_open(stringInHeap(archiveName));
  if (code !== 0) return fail(code);
  var configs = [];
  var count = Module._ztd_page_config_count();
  for (var i = 0; i < count; ++i) configs.push(UTF8ToString(Module._ztd_page_config_name(i)));
  postMessage({type: 'configs', configs: configs});
}

function stringInHeap(text) {
  var size = lengthBytesUTF8(text) + 1;
  var at = Module._malloc(size);
  stringToUTF8(text, at, size);
  return at;
}

// A file of the in-memory file system as a Blob, which the page can hand to the user.
function blobOf(path, type) {
  var node = FS.lookupPath(path).node;
  var blob = new Blob([node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0)],
                      {type: type});
  FS.unlink(path);
  return blob;
}

function run(chosen) {
  if (chosen) chosen.forEach(function (index) { Module._ztd_page_choose(index); });
  var code = Module._ztd_page_run();
  if (code !== 0 && code !== 1) return fail(code);
  postMessage({
    type: 'done',
    report: blobOf('/out/report.html', 'text/html'),
    json: blobOf('/out/report.json', 'application/json'),
    sarif: blobOf('/out/report.sarif', 'application/sarif+json'),
    clean: blobOf('/work/' + archiveName + '-clean.ztd', 'application/zip'),
  });
}

return module;
})();
