'use strict';
// The page of the web build, ztd-audit.html, opened from disk in headless Chromium and given
// archives and a folder through its pickers, against the native ztd-audit run on the same files
// in the same folder: the JSON and SARIF downloads and the cleaned copy are its bytes, the
// report is its HTML report's text, a broken archive shows its message and nothing else, names
// stay text, hints give no shell command, a clean archive is offered no cleaned copy, axe-core
// finds no break of the WCAG 2.1 AA rules in light or dark, and the page asks for nothing but
// itself and opens no dialog. Screenshots at 375 and 1200 px, light and dark, go to the artifact
// folder (ZTD_BROWSER_ARTIFACTS), which CI keeps. On the archive benchmark's archive the page's
// time is measured against the native `ztd-audit -j 1`'s.
//   ZTD_PAGE_CASES    the folder of archives that tests/ztd_audit_test.sh page_in_browser makes;
//                     without it the test is skipped
//   ZTD_AUDIT_PAGE    the page (default: build/web/ztd-audit.html)
//   ZTD_NATIVE_AUDIT  the native ztd-audit (default: build/ci/bin/ztd-audit)
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { launch, openPage, problems, screenshots, colours, luminance, repository,
  accessibilityViolations } = require('./browser.js');

const folder = process.env.ZTD_PAGE_CASES;
const skip = folder ? false : 'ZTD_PAGE_CASES names no folder: tests/ztd_audit_test.sh runs it';
const pageFile = process.env.ZTD_AUDIT_PAGE || path.join(repository, 'build', 'web', 'ztd-audit.html');
const nativeAudit = process.env.ZTD_NATIVE_AUDIT ||
  path.join(repository, 'build', 'ci', 'bin', 'ztd-audit');
const timeout = 120_000;

let browser;
let nativeOut;
test.before(async () => {
  if (skip) return;
  for (const file of [pageFile, nativeAudit]) {
    if (!fs.existsSync(file)) throw new Error(`no ${file}`);
  }
  nativeOut = fs.mkdtempSync(path.join(folder, 'native-'));
  browser = await launch();
});
test.after(async () => {
  await browser?.close();
});

// The native ztd-audit on ARGS in the folder of the cases, as a user runs it there.
function native(args) {
  const run = spawnSync(nativeAudit, args, { cwd: folder, maxBuffer: 1 << 30 });
  if (run.error) throw run.error;
  return { code: run.status, out: run.stdout, err: run.stderr.toString('utf8') };
}

// What the native program gives for one archive or folder: its JSON, SARIF and HTML reports
// and the file that --prune writes.
function nativeResults(name, configs = []) {
  const results = {};
  for (const format of ['json', 'sarif', 'html']) {
    const run = native(['--format', format, name, ...configs]);
    assert.equal(run.code, 0, `ztd-audit --format ${format} ${name}: ${run.err}`);
    results[format] = run.out;
  }
  const clean = path.join(nativeOut, `${name}-clean.ztd`);
  const prune = native(['--prune', clean, name, ...configs]);
  assert.equal(prune.code, 0, `ztd-audit --prune ${name}: ${prune.err}`);
  results.clean = fs.readFileSync(clean);
  results.pruned = prune.err;
  return results;
}

async function openAuditPage() {
  const opened = await openPage(browser, pageFile);
  await opened.page.waitForFunction(() => document.body.dataset.state === 'idle',
    { timeout: 30_000 });
  return opened;
}

// Whether the page has settled since it was given a file: it went through "reading", and the
// audit ended or waits for a choice of configs.
function settled() {
  if (!window.statesSeen.includes('reading')) return false;
  const state = document.body.dataset.state;
  const choice = document.getElementById('config-choice');
  const choosing = choice && !choice.hidden && choice.getClientRects().length > 0;
  return state === 'done' || state === 'failed' || choosing;
}

// Gives the file or folder at FILE to the picker SELECTOR and waits for the page to settle,
// at most WAIT ms; returns the state it ended in.
// The page must pass through "reading": a state left from the run before does not count.
async function give(page, selector, file, wait = timeout) {
  await page.evaluate(() => {
    window.stateWatch?.disconnect();
    window.statesSeen = [];
    window.stateWatch = new MutationObserver(() => window.statesSeen.push(document.body.dataset.state));
    window.stateWatch.observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
  });
  const input = await page.$(selector);
  await input.uploadFile(file);
  await page.waitForFunction(settled, { timeout: wait });
  return page.evaluate(() => document.body.dataset.state);
}

// What the page shows: the error, the report's text and headings, the downloads with a link in
// the order shown, the note on the cleaned copy, the name chosen at each picker, the progress
// text and whether the choice of configs is shown.
function shown() {
  const visible = (element) => element !== null && !element.hidden &&
    element.getClientRects().length > 0;
  const error = document.getElementById('error');
  const report = document.getElementById('report');
  const downloads = [...document.querySelectorAll('#downloads a')]
    .filter((link) => visible(link) && link.getAttribute('href') !== '#')
    .map((link) => link.id);
  const chosen = (id) => document.getElementById(id).textContent.trim();
  return {
    error: { text: error.textContent, visible: visible(error), role: error.getAttribute('role') },
    report: visible(report) ? report.textContent.replace(/\s+/g, ' ').trim() : '',
    headings: [...report.querySelectorAll('h1, h2, h3, h4, h5, h6')]
      .map((heading) => `${heading.tagName} ${heading.textContent.trim()}`),
    downloads,
    note: visible(document.getElementById('clean-note')) ? chosen('clean-note') : '',
    chosen: { archive: chosen('archive-chosen'), folder: chosen('folder-chosen') },
    progress: document.getElementById('progress-text')?.textContent.trim(),
    choice: visible(document.getElementById('config-choice')),
  };
}

// Clicks the download link ID and returns the file that the browser saved, with its name. The
// link must be a blob: address made in the page; the page's own policy lets no script of the
// test fetch it, so the bytes are taken as a user gets them.
async function download(page, id) {
  const link = await page.$eval(`#${id}`, (a) => ({ href: a.href, name: a.getAttribute('download') }));
  assert.match(link.href, /^blob:/, `#${id}`);
  const into = fs.mkdtempSync(path.join(nativeOut, 'download-'));
  const session = await browser.target().createCDPSession();
  try {
    await session.send('Browser.setDownloadBehavior',
                       { behavior: 'allow', downloadPath: into, eventsEnabled: true });
    const finished = new Promise((resolve, reject) => {
      session.on('Browser.downloadProgress', ({ state }) => {
        if (state === 'completed') resolve();
        if (state === 'canceled') reject(new Error(`#${id}: the download was cancelled`));
      });
    });
    await page.click(`#${id}`);
    await finished;
  } finally {
    await session.detach();
  }
  const files = fs.readdirSync(into);
  assert.deepEqual(files, [link.name], `#${id}: the file saved`);
  return { name: link.name, bytes: fs.readFileSync(path.join(into, link.name)) };
}

// The text and headings of the native HTML report, as the same browser shows them.
async function nativeReport(html) {
  const file = path.join(nativeOut, `report-${process.hrtime.bigint()}.html`);
  fs.writeFileSync(file, html);
  const { page, record } = await openPage(browser, file);
  try {
    assert.equal(problems(record), '');
    return await page.evaluate(() => ({
      text: document.body.textContent.replace(/\s+/g, ' ').trim(),
      headings: [...document.querySelectorAll('h1, h2, h3, h4, h5, h6')]
        .map((heading) => `${heading.tagName} ${heading.textContent.trim()}`),
    }));
  } finally {
    await page.close();
  }
}

// Where two files first differ, for a failure's message.
function firstDifference(actual, expected) {
  let at = 0;
  while (at < actual.length && at < expected.length && actual[at] === expected[at]) at += 1;
  return `${actual.length} bytes against ${expected.length}, first differing at byte ${at}`;
}

// What the downloads of the archive NAME are named after: NAME without its .ztd or .zip ending.
function stemOf(name) {
  return name.replace(/(.)\.(ztd|zip)$/i, '$1');
}

// The downloads and the report of a finished audit of NAME against the native program's; they
// are named after STEM. Without COPY, no cleaned copy is offered.
async function assertSameAsNative(page, name, expected, stem = stemOf(name), copy = true) {
  const json = await download(page, 'download-json');
  assert.equal(json.name, `${stem}.json`);
  assert.ok(json.bytes.equals(expected.json), `${name}: the JSON download differs from ` +
            `ztd-audit --format json: ${firstDifference(json.bytes, expected.json)}`);
  const sarif = await download(page, 'download-sarif');
  assert.equal(sarif.name, `${stem}.sarif`);
  assert.ok(sarif.bytes.equals(expected.sarif), `${name}: the SARIF download differs from ` +
            `ztd-audit --format sarif: ${firstDifference(sarif.bytes, expected.sarif)}`);
  if (copy) {
    const clean = await download(page, 'download-clean');
    assert.equal(clean.name, `${stem}-clean.ztd`);
    assert.ok(clean.bytes.equals(expected.clean), `${name}: the cleaned copy differs from ` +
              `--prune's: ${firstDifference(clean.bytes, expected.clean)}`);
  }
  const report = await nativeReport(expected.html);
  const now = await page.evaluate(shown);
  assert.equal(now.report, report.text, `${name}: the report's text`);
  assert.deepEqual(now.headings, report.headings, `${name}: the report's headings`);
}

test('the page opens from disk: labelled pickers, a keyboard-operable drop zone, nothing shown',
  { skip, timeout }, async () => {
    const { page, record } = await openAuditPage();
    try {
      const controls = await page.evaluate(() => {
        const label = (id) => document.querySelector(`label[for="${id}"]`)?.textContent.trim();
        const archive = document.getElementById('archive-input');
        const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
        return {
          archive: [archive.type, archive.accept, label('archive-input')],
          folder: [document.getElementById('folder-input').webkitdirectory, label('folder-input')],
          dropZone: document.getElementById('drop-zone').tabIndex,
          policy: policy?.content,
          externalScripts: [...document.scripts].filter((script) => script.src).length,
          progress: document.getElementById('progress').tagName,
        };
      });
      assert.equal(controls.archive[0], 'file');
      assert.deepEqual(controls.archive[1].split(',').map((type) => type.trim()).sort(),
                       ['.zip', '.ztd']);
      assert.ok(controls.archive[2], 'a label for the archive picker');
      assert.equal(controls.folder[0], true);
      assert.ok(controls.folder[1], 'a label for the folder picker');
      assert.ok(controls.dropZone >= 0, `the drop zone's tabindex is ${controls.dropZone}`);
      assert.match(controls.policy || '', /default-src 'none'/);
      assert.doesNotMatch(controls.policy, /https?:|\*/);
      assert.equal(controls.externalScripts, 0);
      assert.equal(controls.progress, 'PROGRESS');
      const idle = await page.evaluate(shown);
      assert.deepEqual([idle.error.text, idle.error.visible, idle.error.role, idle.report,
                        idle.downloads, idle.choice], ['', false, 'alert', '', [], false]);

      // Enter and Space on the drop zone open the archive picker; the sample given through it
      // is audited as if it had been dropped.
      for (const key of ['Space', 'Enter']) {
        // The chooser is intercepted from the first call on; the round trip that reads the
        // focus lets that reach the browser before the key does.
        const opened = page.waitForFileChooser({ timeout: 15_000 }).catch(() => {
          throw new Error(`${key} on the drop zone opened no file chooser`);
        });
        await page.focus('#drop-zone');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'drop-zone');
        await page.keyboard.press(key);
        const chooser = await opened;
        assert.equal(chooser.isMultiple(), false, key);
        if (key === 'Space') {
          await chooser.cancel();
          continue;
        }
        await chooser.accept([path.join(folder, 'emberoo.ztd')]);
      }
      await page.waitForFunction(() => document.body.dataset.state === 'done', { timeout });
      const json = await download(page, 'download-json');
      assert.ok(json.bytes.equals(native(['--format', 'json', 'emberoo.ztd']).out));
      assert.equal(problems(record), '');
    } finally {
      await page.close();
    }
  });

// What the cleaned copy leaves out, as the note beside it says.
const leavesOut = 'Leaves out \\d+ unneeded members?, [^()]+ \\(\\d+%\\), and keeps every member ' +
  'that a config needs\\.';

// A command for a shell, as a hint's advice gives one for a console.
const shellCommand = /&&|\(cd |\bzip -r\b/;

// Archives and a folder that the page audits: the sample, every kind of finding (as an archive
// and as the folder it was made from), the backslash error (which hides the only palette from
// being judged unused, so that a copy would leave out nothing), and hostile member names in an
// archive made from the wrong folder, which the cleaned copy repairs and says so beside it, and
// whose hint says in plain words how to make the archive again.
const audits = [
  { name: 'emberoo.ztd', screenshots: true },
  { name: 'every.ztd', screenshots: true },
  { name: 'every', folder: true, screenshots: true },
  { name: 'backslash.ztd', copy: false,
    note: /^No cleaned copy: the archive holds nothing that a copy would leave out or repair\.$/ },
  { name: 'hostile.ztd', names: ['<img src=x onerror=alert(1)>.wav', 'a&b "c".txt'],
    note: new RegExp(`^${leavesOut} Repaired in the copy: every member lay under clean/, which ` +
                     'the copy leaves out'),
    hint: 'make a new archive of the files and folders inside the folder clean, not of the ' +
          'folder itself' },
];

// What could run or load in the report: images and elements with an event handler.
function activeParts() {
  const elements = [...document.querySelectorAll('#report *')];
  return elements.filter((element) => element.tagName === 'IMG' ||
    [...element.attributes].some((attribute) => /^on/i.test(attribute.name)))
    .map((element) => element.outerHTML);
}

for (const { name, folder: isFolder, screenshots: shoot, names = [], hint, copy = true,
  note = new RegExp(`^${leavesOut}$`) } of audits) {
  test(`the page on ${isFolder ? 'the folder' : 'the archive'} ${name} gives the native results`,
    { skip, timeout }, async () => {
      const expected = nativeResults(name);
      const { page, record } = await openAuditPage();
      try {
        const state = await give(page, isFolder ? '#folder-input' : '#archive-input',
                                 path.join(folder, name));
        const now = await page.evaluate(shown);
        assert.equal(state, 'done', now.error.text);
        assert.deepEqual([now.error.text, now.error.visible, now.choice], ['', false, false]);
        assert.deepEqual(now.downloads,
                         [...(copy ? ['download-clean'] : []), 'download-json', 'download-sarif']);
        if (!copy) assert.match(expected.pruned, /leaving out 0 members/);
        assert.match(now.note, note);
        assert.deepEqual(now.chosen, isFolder ? { archive: '', folder: `Chosen: ${name}` }
          : { archive: `Chosen: ${name}`, folder: '' });
        const hints = await page.$$eval('#report .hints li', (items) => items.map((item) => item.textContent));
        assert.deepEqual(hints.filter((text) => shellCommand.test(text)), []);
        if (hint) assert.ok(hints.some((text) => text.includes(hint)), hints.join('\n'));
        // Each group of findings stands under what its kind means, in words, not the kind's id.
        const groups = await page.$$eval('#report .findings ul.list', (lists) => lists.map(
          (list) => list.previousElementSibling?.matches('p.explanation') ? '' : list.textContent));
        assert.deepEqual(groups.filter((text) => text !== ''), []);
        // The ids with an underscore, which no sentence holds.
        const ids = JSON.parse(expected.json.toString('utf8')).configs
          .flatMap((config) => config.findings.map((found) => found.kind))
          .filter((id) => id.includes('_'));
        const findingsText = await page.$eval('#report .findings', (part) => part.textContent);
        assert.deepEqual(ids.filter((id) => new RegExp(`\\b${id}\\b`).test(findingsText)), []);
        const members = JSON.parse(expected.json.toString('utf8')).members.length;
        const [done, total] = (now.progress.match(/^(\d+) of (\d+) members$/) || []).slice(1);
        assert.ok(done !== undefined && done === total, `progress: ${now.progress}`);
        assert.equal(Number(total), members, `progress: ${now.progress}`);
        await assertSameAsNative(page, name, expected, isFolder ? name : stemOf(name), copy);
        const text = await page.$eval('#report', (report) => report.textContent);
        assert.deepEqual(names.filter((member) => !text.includes(member)), []);
        assert.deepEqual(await page.evaluate(activeParts), []);

        await page.setViewport({ width: 375, height: 800 });
        const width = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.ok(width <= 375, `the page is ${width} px wide at 375 px`);
        const light = await colours(page);
        assert.deepEqual(await accessibilityViolations(page), [], 'light');
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
        const dark = await colours(page);
        assert.ok(luminance(light.background) > luminance(light.text) &&
                  luminance(dark.background) < luminance(dark.text),
                  `light ${JSON.stringify(light)}, dark ${JSON.stringify(dark)}`);
        assert.deepEqual(await accessibilityViolations(page), [], 'dark');
        if (shoot) {
          const shot = `ztd-audit-page-${isFolder ? `${name}-folder` : name.replace(/\.ztd$/, '')}`;
          await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
          await screenshots(page, shot);
          await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
          await screenshots(page, `${shot}-dark`);
        }
        assert.equal(problems(record), '');
      } finally {
        await page.close();
      }
    });
}

test('a layout with no single repair gets no cleaned copy, and the page says why',
  { skip, timeout }, async () => {
    const { page, record } = await openAuditPage();
    try {
      const state = await give(page, '#archive-input', path.join(folder, 'animal.ztd'));
      const now = await page.evaluate(shown);
      assert.equal(state, 'done', now.error.text);
      assert.deepEqual([now.error.visible, now.downloads],
                       [false, ['download-json', 'download-sarif']]);
      assert.match(now.note, /^No cleaned copy: the animal's files lie under animal\/, not animals\//);
      const json = await download(page, 'download-json');
      assert.ok(json.bytes.equals(native(['--format', 'json', 'animal.ztd']).out));
      const prune = native(['--prune', path.join(nativeOut, 'animal-clean.ztd'), 'animal.ztd']);
      assert.equal(prune.code, 65, prune.err);
      assert.equal(fs.existsSync(path.join(nativeOut, 'animal-clean.ztd')), false);
      assert.equal(problems(record), '');
    } finally {
      await page.close();
    }
  });

test('an archive with nothing to leave out or repair is offered no cleaned copy',
  { skip, timeout }, async () => {
    const { page, record } = await openAuditPage();
    try {
      const prune = native(['--prune', path.join(nativeOut, 'clean-clean.ztd'), 'clean.ztd']);
      assert.match(prune.err, /leaving out 0 members/);
      const state = await give(page, '#archive-input', path.join(folder, 'clean.ztd'));
      const now = await page.evaluate(shown);
      assert.equal(state, 'done', now.error.text);
      assert.deepEqual([now.error.visible, now.downloads, now.note],
                       [false, ['download-json', 'download-sarif'], 'No cleaned copy: the ' +
                        'archive holds nothing that a copy would leave out or repair.']);
      assert.equal(await page.$eval('#download-clean', (link) => link.getAttribute('href')), '#');
      // Counts of none are not coloured as findings are.
      const counts = await page.$$eval('#report .totals dd', (items) => items.map((item) =>
        [item.textContent, getComputedStyle(item).color]));
      assert.deepEqual(new Set(counts.map(([count]) => count)), new Set(['0']));
      const neutral = await page.$eval('#report .totals dt', (item) => getComputedStyle(item).color);
      assert.deepEqual(counts.filter(([, colour]) => colour !== neutral), []);
      assert.deepEqual(await accessibilityViolations(page), []);
      assert.equal(problems(record), '');
    } finally {
      await page.close();
    }
  });

// The downloads take the archive's name without its ending, whatever its case; a name with
// another ending, or nothing but the ending, is kept whole.
test('the downloads are named after the archive without its .ztd or .zip ending',
  { skip, timeout }, async () => {
    const names = [['Lion.ZTD', 'Lion'], ['pack.Zip', 'pack'], ['lion.ztd.ztd', 'lion.ztd'],
                   ['lion', 'lion'], ['lion.ztd.bak', 'lion.ztd.bak'], ['.ztd', '.ztd']];
    const into = fs.mkdtempSync(path.join(nativeOut, 'names-'));
    const { page, record } = await openAuditPage();
    try {
      const offered = [];
      for (const [name] of names) {
        fs.copyFileSync(path.join(folder, 'emberoo.ztd'), path.join(into, name));
        assert.equal(await give(page, '#archive-input', path.join(into, name)), 'done', name);
        offered.push([name, await page.evaluate(() => ['download-json', 'download-sarif',
          'download-clean'].map((id) => document.getElementById(id).getAttribute('download')))]);
      }
      assert.deepEqual(offered, names.map(([name, stem]) =>
        [name, [`${stem}.json`, `${stem}.sarif`, `${stem}-clean.ztd`]]));
      assert.equal(problems(record), '');
    } finally {
      await page.close();
    }
  });

// Archives the program refuses, each given after an archive that was audited: the page shows
// the program's message as it prints it, and nothing is left of the report or its downloads.
const broken = ['truncated.ztd', 'crc.ztd', 'encrypted.ztd', '<img src=x onerror=alert(2)>.ztd'];

test('a broken archive shows the program\'s message and no report', { skip, timeout }, async () => {
  const { page, record } = await openAuditPage();
  try {
    for (const name of broken) {
      assert.equal(await give(page, '#archive-input', path.join(folder, 'every.ztd')), 'done');
      const expected = native(['--format', 'json', name]);
      assert.equal(expected.code, 65, `ztd-audit ${name}: ${expected.err}`);
      assert.equal(await give(page, '#archive-input', path.join(folder, name)), 'failed', name);
      const now = await page.evaluate(shown);
      assert.deepEqual({ ...now.error, text: now.error.text.replace(/\n$/, '') },
                       { text: expected.err.replace(/\n$/, ''), visible: true, role: 'alert' }, name);
      assert.deepEqual([now.report, now.downloads], ['', []], name);
    }
    // And a good archive after a broken one clears the message.
    assert.equal(await give(page, '#archive-input', path.join(folder, 'emberoo.ztd')), 'done');
    const now = await page.evaluate(shown);
    assert.deepEqual([now.error.text, now.error.visible], ['', false]);
    assert.deepEqual(record.dialogs, []);
    assert.equal(problems(record), '');
  } finally {
    await page.close();
  }
});

// Checks the configs whose labels are WANTED in the page's choice and unchecks the others.
async function choose(page, wanted) {
  return page.evaluate((names) => {
    const choice = document.getElementById('config-choice');
    const offered = [];
    const select = choice.querySelector('select') || (choice.tagName === 'SELECT' ? choice : null);
    if (select) {
      for (const option of select.options) {
        offered.push(option.textContent.trim());
        option.selected = names.includes(option.textContent.trim());
      }
      select.dispatchEvent(new Event('change', { bubbles: true }));
    } else {
      for (const box of choice.querySelectorAll('input[type=checkbox]')) {
        const text = (box.labels[0] || box.parentElement).textContent.trim();
        offered.push(text);
        if (box.checked !== names.includes(text)) box.click();
      }
    }
    return offered.sort();
  }, wanted);
}

// What a user drops in place of an archive gets the program's own pointed message: what it is
// and what to drop instead.
const dropped = [['lion.uca', 64], ['empty.ztd', 65], ['lion.rar', 65]];

test('a file dropped in place of an archive is told what it is, as the program tells it',
     { skip, timeout }, async () => {
  const { page, record } = await openAuditPage();
  try {
    for (const [name, code] of dropped) {
      const expected = native(['--format', 'json', name]);
      assert.equal(expected.code, code, `ztd-audit ${name}: ${expected.err}`);
      assert.equal(await give(page, '#archive-input', path.join(folder, name)), 'failed', name);
      const now = await page.evaluate(shown);
      assert.deepEqual({ ...now.error, text: now.error.text.replace(/\n$/, '') },
                       { text: expected.err.replace(/\n$/, ''), visible: true, role: 'alert' }, name);
      assert.match(now.error.text, /drop/, name);
      assert.deepEqual([now.report, now.downloads], ['', []], name);
    }
    assert.deepEqual(record.dialogs, []);
    assert.equal(problems(record), '');
  } finally {
    await page.close();
  }
});

test('an archive of two configs offers both and audits the one chosen', { skip, timeout },
  async () => {
    const name = 'two-configs.ztd';
    const expected = nativeResults(name, ['lion.ai']);
    const { page, record } = await openAuditPage();
    try {
      await give(page, '#archive-input', path.join(folder, name));
      assert.equal((await page.evaluate(shown)).choice, true, 'the choice of configs is shown');
      assert.equal(await page.$eval('#config-choice legend', (legend) => legend.textContent),
                   `The configs of ${name} to audit`);
      assert.deepEqual(await accessibilityViolations(page), []);
      assert.deepEqual(await choose(page, ['lion.ai']), ['lion.ai', 'lion.uca']);
      await page.click('#config-run');
      await page.waitForFunction(() => document.body.dataset.state === 'done', { timeout });
      await assertSameAsNative(page, name, expected);
      assert.equal(problems(record), '');
    } finally {
      await page.close();
    }
  });

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The page's time against the native `ztd-audit -j 1`, each native run right before a run of
// the page: its time from the file given to the report shown and to the downloads ready. One
// thread of WebAssembly inflates at about 2.4 times native libdeflate's time, so twice the
// native time is out of reach; on this project's build machines the page takes 2.7 to 4.3
// times, on 15 cores or held to 2. The bound of 8 times holds that with room for a loaded
// 2-core runner, and fails a page that is slow again by whole seconds (74 s would be some 50
// times).
const k_most_times_native = 8;

test('on the archive benchmark\'s archive the page takes at most 8 times the native -j 1 time',
  { skip, timeout: 1_200_000 }, async (t) => {
    const name = 'benchmark.ztd';
    const runs = 3;
    const nativeTimes = [];
    const reportTimes = [];
    const readyTimes = [];
    let json;
    for (let run = 0; run < runs; run += 1) {
      const start = process.hrtime.bigint();
      const result = spawnSync(nativeAudit, ['-j', '1', name], { cwd: folder, stdio: 'ignore' });
      nativeTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
      assert.equal(result.status, 0, `ztd-audit -j 1 ${name}`);
      const { page, record } = await openAuditPage();
      try {
        // When the report's first node comes into the page, on the clock of the test's start.
        await page.evaluate(() => {
          window.reportShownAt = 0;
          const report = document.getElementById('report');
          new MutationObserver((changes, observer) => {
            if (report.childNodes.length === 0) return;
            window.reportShownAt = Date.now();
            observer.disconnect();
          }).observe(report, { childList: true });
        });
        const given = Date.now();
        const state = await give(page, '#archive-input', path.join(folder, name), 600_000);
        readyTimes.push(Date.now() - given);
        assert.equal(state, 'done', (await page.evaluate(shown)).error.text);
        const shownAt = await page.evaluate(() => window.reportShownAt);
        assert.ok(shownAt >= given && shownAt - given <= readyTimes[run],
                  `the report shown at ${shownAt - given} ms, the downloads at ${readyTimes[run]}`);
        reportTimes.push(shownAt - given);
        if (run === 0) json = (await download(page, 'download-json')).bytes;
        assert.equal(problems(record), '');
      } finally {
        await page.close();
      }
      // A page past the bound once is not measured again: more runs would not bring it back.
      if (readyTimes[0] > k_most_times_native * nativeTimes[0]) break;
    }
    const ms = (times) => `median ${median(times).toFixed(0)} ms ` +
      `(${times.map((time) => time.toFixed(0)).join(', ')})`;
    const times = (times) => (median(times) / median(nativeTimes)).toFixed(2);
    const figures = `native ztd-audit -j 1: ${ms(nativeTimes)}; the page's report shown: ` +
      `${ms(reportTimes)}, ${times(reportTimes)} times; its downloads ready: ${ms(readyTimes)}, ` +
      `${times(readyTimes)} times`;
    t.diagnostic(figures);
    console.log(figures);
    assert.ok(json.equals(native(['--format', 'json', name]).out), 'the JSON download differs');
    assert.ok(median(readyTimes) <= k_most_times_native * median(nativeTimes), figures);
  });
