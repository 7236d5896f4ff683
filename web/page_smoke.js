'use strict';
// A quick check of the page against the native program, and its time: opens PAGE from disk in
// headless Chromium, gives it ARCHIVE (a file, or a folder with --folder), and compares what it
// offers with what NATIVE (a native ztd-audit) writes beside the archive: the JSON document, the
// SARIF log and the cleaned copy byte for byte, or the message on standard error for an archive
// that fails. Prints the page's times from the file given to the report shown and to the
// downloads offered, with native `ztd-audit -j 1 ARCHIVE`'s time measured right after each.
//   node web/page_smoke.js PAGE NATIVE ARCHIVE [--folder] [--runs N]
// Needs the browser tests' npm modules (bash tests/browser/install.sh).
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch, openPage, problems } = require('../tests/browser/browser.js');

const args = process.argv.slice(2);
const folder = args.includes('--folder');
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 1;
const [pagePath, native, archive] = args.filter((arg, i) => !arg.startsWith('--') &&
                                                            args[i - 1] !== '--runs');
const name = path.basename(archive);
const where = path.dirname(path.resolve(archive));

function nativeRun(extra) {
  return spawnSync(path.resolve(native), [...extra, name], { cwd: where, maxBuffer: 1 << 30 });
}

async function main() {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'ztd-page-smoke-'));
  const browser = await launch();
  let failures = 0;
  const check = (what, ok, detail = '') => {
    console.log(`${ok ? 'same' : 'DIFFERENT'}: ${what}${detail ? ` (${detail})` : ''}`);
    if (!ok) failures += 1;
  };
  try {
    for (let run = 0; run < runs; ++run) {
      const { page, record } = await openPage(browser, pagePath);
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      const input = await page.$(folder ? '#folder-input' : '#archive-input');
      const start = Date.now();
      // A folder input takes the folder's path, and gives the page its files.
      await input.uploadFile(path.resolve(archive));
      await page.waitForFunction(() => document.body.dataset.state !== 'reading' ||
                                       !document.querySelector('#config-choice').hidden ||
                                       document.querySelector('#report').childNodes.length > 0,
                                 { timeout: 600000, polling: 10 });
      const reportSeconds = (Date.now() - start) / 1000;
      if (await page.$eval('#config-choice', (e) => !e.hidden)) await page.click('#config-run');
      await page.waitForFunction(() => ['done', 'failed'].includes(document.body.dataset.state),
                                 { timeout: 600000, polling: 10 });
      const seconds = (Date.now() - start) / 1000;
      const state = await page.evaluate(() => document.body.dataset.state);
      const nativeStart = process.hrtime.bigint();
      spawnSync(path.resolve(native), ['-j', '1', name], { cwd: where, stdio: 'ignore' });
      const nativeSeconds = Number(process.hrtime.bigint() - nativeStart) / 1e9;
      console.log(`page: report shown at ${reportSeconds.toFixed(3)} s, ${state} at ` +
                  `${seconds.toFixed(3)} s; native ztd-audit -j 1 ${nativeSeconds.toFixed(3)} s ` +
                  `(${(reportSeconds / nativeSeconds).toFixed(2)} and ` +
                  `${(seconds / nativeSeconds).toFixed(2)} times)`);
      if (run === 0) {
        if (state === 'failed') {
          const shown = await page.$eval('#error', (e) => e.textContent);
          const expected = nativeRun([]).stderr.toString('utf8');
          check('the message', shown === expected, JSON.stringify(shown));
          check('no report shown', await page.$eval('#report', (e) => e.childNodes.length === 0));
        } else {
          for (const [id, extra, file] of [
            ['#download-json', ['--format', 'json'], null],
            ['#download-sarif', ['--format', 'sarif'], null],
            ['#download-clean', ['--prune', `${name}-clean.ztd`], `${name}-clean.ztd`]]) {
            const saved = await page.$eval(id, (a) => a.getAttribute('download'));
            await page.click(id);
            const target = path.join(downloads, saved);
            for (let i = 0; i < 600 && !fs.existsSync(target); ++i) await new Promise((r) => setTimeout(r, 50));
            const result = nativeRun(extra);
            const expected = file ? fs.readFileSync(path.join(where, file)) : result.stdout;
            if (file) fs.renameSync(path.join(where, file), path.join(os.tmpdir(), "native-" + file));
            if (file) fs.copyFileSync(target, path.join(os.tmpdir(), "page-" + file));
            const got = fs.readFileSync(target);
            check(`${saved} against ztd-audit ${extra.join(' ')}`, Buffer.compare(got, expected) === 0,
                  `${got.length} and ${expected.length} bytes`);
          }
          const headings = await page.$$eval('#report h1, #report h2', (list) => list.length);
          check('the report has headings', headings > 0, `${headings}`);
        }
        const trouble = problems(record);
        check('no request, error or dialog', trouble === '', trouble);
      }
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(2);
});
