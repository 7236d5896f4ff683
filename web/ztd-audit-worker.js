// The page's worker: ztd-audit's stages (the module that follows this script) run here, on the
// dropped archive or folder, which WORKERFS reads in slices of the File without copying it whole.
// The page sends {kind: 'archive', file} or {kind: 'folder', name, files: [{path, file}]}, then
// {chosen: [config indices] or null}; the worker answers with the configs, the progress of the
// members read, and at the end either the four outputs as Blobs, with the name the downloads
// take, or the program's message.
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
  // The cleaned copy of an archive, piece by piece: a slice of the dropped file, or bytes.
  onCopyPiece: function (offset, length, bytes) {
    copyParts.push(bytes || archiveFile.slice(offset, offset + length));
  },
  onRuntimeInitialized: function () {
    growFilesByDoubling();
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
var archiveFile = null; // the dropped archive; null for a folder
var copyParts = [];
var downloadStem = '';

function handle(message) {
  if (message.kind) open(message);
  else run(message.chosen);
}

// WORKERFS reads each piece asked for as a slice of the File of its own, and a slice costs far
// more than its bytes: in Chromium, some 10 ms a read whatever its size, so that the benchmark
// archive's 143 MiB read in slices of 1 MiB take 2.2 s, and in slices of 16 MiB 0.95 s. So every
// read smaller than a block (the central directory, each member's local header, a member's
// bytes in chunks of 64 KiB, the cleaned copy's reads of the directory) is served from one
// block of 16 MiB read at once, and reads of a block or more go to the File directly. The
// block is the worker's own memory, not the module's.
var k_block = 16 << 20;
var block = {node: null, start: 0, bytes: new Uint8Array(0)};

function readSlice(node, start, end) {
  return new Uint8Array(WORKERFS.reader.readAsArrayBuffer(node.contents.slice(start, end)));
}

function readThroughBlock(stream, buffer, offset, length, position) {
  var node = stream.node;
  var end = Math.min(position + length, node.size);
  if (position >= end) return 0;
  if (end - position >= k_block) {
    var bytes = readSlice(node, position, end);
    buffer.set(bytes, offset);
    return bytes.length;
  }
  var done = 0;
  while (position < end) {
    if (block.node !== node || position < block.start ||
        position >= block.start + block.bytes.length) {
      var start = position - position % k_block;
      block = {node: node, start: start, bytes: readSlice(node, start, Math.min(start + k_block, node.size))};
    }
    var from = position - block.start;
    var count = Math.min(end - position, block.bytes.length - from);
    buffer.set(block.bytes.subarray(from, from + count), offset + done);
    done += count;
    position += count;
  }
  return done;
}

// The archive in /in, and under its own name in the current folder /work, where the cleaned
// copy is written beside it.
function mount(message) {
  WORKERFS.stream_ops.read = readThroughBlock;
  FS.mkdir('/in');
  FS.mkdir('/work');
  FS.mkdir('/out');
  if (message.kind === 'archive') {
    archiveName = message.file.name;
    archiveFile = message.file;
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
    // A browser gives no file modes: the files are read as a checkout's plain files are. The
    // time goes last, since a change of mode sets it to now.
    message.files.forEach(function (entry) {
      var path = top + '/' + entry.path;
      FS.chmod(path, 420 /* 0644 */);
      FS.utime(path, entry.file.lastModified, entry.file.lastModified);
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
  downloadStem = UTF8ToString(Module._ztd_page_download_stem());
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

// The report as soon as it is written, then the downloads.
function run(chosen) {
  if (chosen) chosen.forEach(function (index) { Module._ztd_page_choose(index); });
  var code = Module._ztd_page_run(0);
  if (code !== 0) return fail(code);
  // One run of the audits writes the report, the JSON document and the SARIF log.
  code = Module._ztd_page_run(1);
  if (code !== 0) return fail(code);
  var report = blobOf('/out/report.html', 'text/html');
  var json = blobOf('/out/report.json', 'application/json');
  var sarif = blobOf('/out/report.sarif', 'application/sarif+json');
  postMessage({type: 'report', report: report});
  code = Module._ztd_page_run(2);
  if (code !== 0) return fail(code);
  // An archive's cleaned copy came in pieces; a folder's is a file; a layout with no single
  // repair has none.
  var copy = '/work/' + downloadStem + '-clean.ztd';
  var clean = !Module._ztd_page_copy_made() ? null
              : archiveFile ? new Blob(copyParts, {type: 'application/zip'})
              : blobOf(copy, 'application/zip');
  postMessage({type: 'done', stem: downloadStem, json: json, sarif: sarif, clean: clean,
               cleanNote: UTF8ToString(Module._ztd_page_copy_note())});
}

// The in-memory files grow by doubling, so that a cleaned copy of many MiB is not copied anew
// at every few MiB written.
function growFilesByDoubling() {
  MEMFS.expandFileStorage = function (node, capacity) {
    var previous = node.contents ? node.contents.length : 0;
    if (previous >= capacity) return;
    var contents = new Uint8Array(Math.max(capacity, previous * 2, 1 << 16));
    if (node.usedBytes > 0) contents.set(node.contents.subarray(0, node.usedBytes), 0);
    node.contents = contents;
  };
}

return module;
})();
