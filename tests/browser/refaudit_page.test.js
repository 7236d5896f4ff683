'use strict';
// The page that the web build makes of refaudit (build/web/page/refaudit.html), opened from disk:
// the WebAssembly inside it runs with nothing but the page itself, and on the sample's listings
// it reports what the native program reports.
//   ZTD_REFAUDIT_PAGE  the page (default: build/web/page/refaudit.html)
//   ZTD_WEB_SAMPLE     the listings and native results of tests/web/node_programs_test.sh
//                      (default: build/web-test/sample)
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, openPage, problems, screenshots, repository } = require('./browser.js');

const pageFile = process.env.ZTD_REFAUDIT_PAGE ||
  path.join(repository, 'build', 'web', 'page', 'refaudit.html');
const sample = process.env.ZTD_WEB_SAMPLE || path.join(repository, 'build', 'web-test', 'sample');
const inputs = ['media.lst', 'txt.lst', 'tintaudit.out', 'emberoo.uca'];
const timeout = 60_000;

let browser;
test.before(async () => {
  const needed = [['page', pageFile], ['sample', path.join(sample, 'native', 'report.out')]];
  for (const [what, file] of needed) {
    if (!fs.existsSync(file)) {
      throw new Error(`no ${what} at ${file}: run tests/web_toolchain_test.sh, or build the web ` +
                      'preset and run tests/web/node_programs_test.sh first');
    }
  }
  browser = await launch();
});
test.after(async () => {
  await browser?.close();
});

async function openRefaudit() {
  const opened = await openPage(browser, pageFile);
  // main runs by itself once the runtime is ready, with no arguments: the usage text.
  await opened.page.waitForFunction(
    () => typeof printed !== 'undefined' && printed.out.some((line) => line.startsWith('Usage:')),
    { timeout: 20_000 });
  return opened;
}

// Runs the page's refaudit on `args` and returns its exit code and what it printed meanwhile.
function run(page, args) {
  return page.evaluate((words) => {
    const out = printed.out.length;
    const err = printed.err.length;
    const code = Module.callMain(words);
    return { code, out: printed.out.slice(out), err: printed.err.slice(err) };
  }, args);
}

// What the native refaudit did on the same listings: its output as lines (Emscripten hands the
// page whole lines), its errors and its exit code.
function native(name) {
  const lines = (file) => {
    const text = fs.readFileSync(path.join(sample, 'native', file), 'utf8');
    if (text === '') return [];
    return (text.endsWith('\n') ? text.slice(0, -1) : text).split('\n');
  };
  return { out: lines(`${name}.out`), err: lines(`${name}.err`),
           code: Number(fs.readFileSync(path.join(sample, 'native', `${name}.code`), 'utf8')) };
}

test('the page runs refaudit from disk, asking for nothing but itself', { timeout }, async () => {
  const { page, record } = await openRefaudit();
  const usage = await page.evaluate(() => printed.out.join('\n'));
  assert.match(usage, /^ refaudit \[-c\] \{unzip list file\} \{txt list file\} \{tintaudit file\}/m);
  assert.match(await page.$eval('#status', (element) => element.textContent), /ready/);
  assert.equal(record.requests[0], record.url);
  assert.ok(record.requests.slice(1).every((url) => url.startsWith('data:')),
            `requests: ${record.requests.map((url) => url.slice(0, 60)).join(', ')}`);
  assert.equal(problems(record), '');
  // The program's lines reach the console too.
  assert.ok(record.console.some(({ type, text }) => type === 'log' && text === 'Usage:'));
  await page.close();
});

// Opens the page anew, puts the sample's listings into the memory file system's working folder
// and runs refaudit there. Each run has a page of its own: refaudit's main keeps its run state
// between calls, so a second call in the same module would see the first one's lists too.
async function runOnSample(args) {
  const opened = await openRefaudit();
  const files = Object.fromEntries(
    inputs.map((name) => [name, fs.readFileSync(path.join(sample, name), 'latin1')]));
  await opened.page.evaluate((contents) => {
    for (const [name, text] of Object.entries(contents)) {
      Module.FS.writeFile(name, Uint8Array.from(text, (c) => c.charCodeAt(0)));
    }
  }, files);
  return { ...opened, result: await run(opened.page, args) };
}

const cases = [
  ['report', ['media.lst', 'txt.lst', 'tintaudit.out', 'emberoo.uca']],
  ['compact', ['-c', 'media.lst', 'txt.lst', 'tintaudit.out', 'emberoo.uca']],
  ['missing', ['media.lst', 'no-such.lst', 'tintaudit.out', 'emberoo.uca']],
];

test('on the sample\'s listings the page does what the native refaudit does', { timeout },
  async () => {
    for (const [name, args] of cases) {
      const { page, record, result } = await runOnSample(args);
      assert.deepEqual(result, native(name), `refaudit ${args.join(' ')}`);
      assert.equal(problems(record), '', name);
      if (name === 'report') await screenshots(page, 'refaudit-page');
      await page.close();
    }
  });
