// Makes the one-file page: the shell with the worker's script and the module put in as the text
// of its worker-code element, and the hashes of its inline scripts in its
// Content-Security-Policy.
//   node make-page.js SHELL WORKER_SCRIPT MODULE OUT
'use strict';
const crypto = require('crypto');
const fs = require('fs');

const [shellPath, workerPath, modulePath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error('usage: node make-page.js SHELL WORKER_SCRIPT MODULE OUT');
  process.exit(2);
}
const read = (path) => fs.readFileSync(path, 'utf8');
const worker = read(workerPath) + '\n' + read(modulePath);
// The text of a script element ends at the first "</script" (and "<!--" changes how it is
// read); the module's code has neither, and a build whose code had one would make a broken page.
if (/<\/script|<!--/i.test(worker)) {
  console.error(`make-page.js: the worker's code holds "</script" or "<!--"; it cannot go into the page`);
  process.exit(1);
}
const once = (text, mark, value) => {
  const at = text.indexOf(mark);
  if (at < 0 || text.indexOf(mark, at + 1) >= 0) {
    console.error(`make-page.js: ${shellPath} must hold ${mark} once`);
    process.exit(1);
  }
  return text.slice(0, at) + value + text.slice(at + mark.length);
};
let page = once(read(shellPath), '{{{ WORKER }}}', worker);
// Every script that runs: those without a type (the worker's code is plain text).
const hashes = [];
for (const match of page.matchAll(/<script>([\s\S]*?)<\/script>/g))
  hashes.push(`'sha256-${crypto.createHash('sha256').update(match[1], 'utf8').digest('base64')}'`);
page = once(page, '{{{ SCRIPT_HASHES }}}', hashes.join(' '));
fs.writeFileSync(outPath, page);
