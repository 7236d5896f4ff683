'use strict';
// ztd-audit's HTML reports, opened from disk in headless Chromium: each page loads with no
// request for anything but itself and runs no script, its text holds every finding and hint of
// the JSON output of the same run (a hint's advice in plain words, where the JSON document gives
// a shell command), a hostile member name shows as text, it fits a phone's width, takes the dark
// colour scheme, breaks no WCAG 2.1 AA rule that axe-core checks in either scheme, and prints;
// screenshots at 375 and 1200 px, light and dark, go to the artifact folder.
//   ZTD_HTML_REPORTS  a folder of NAME.html and NAME.json, the two formats of one run each, as
//                     tests/ztd_audit_test.sh html_in_browser writes them; without it the test
//                     is skipped
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, openPage, problems, screenshots, colours, luminance, accessibilityViolations } =
  require('./browser.js');

const folder = process.env.ZTD_HTML_REPORTS;
const skip = folder ? false : 'ZTD_HTML_REPORTS names no folder: tests/ztd_audit_test.sh runs it';
const timeout = 120_000;
const reports = folder
  ? fs.readdirSync(folder).filter((name) => name.endsWith('.html')).map((name) => name.slice(0, -5))
  : [];

let browser;
test.before(async () => {
  if (!skip) browser = await launch();
});
test.after(async () => {
  await browser?.close();
});

// A command for a shell, as a hint's advice gives one for a console.
const shellCommand = /&&|\(cd |\bzip -r\b/;

// Every finding and hint of a JSON document, as the page must show it: where and what. Of a
// hint whose advice is a command, the page says the same cause, before the advice.
function findingsOf(document) {
  const all = [...document.configs.flatMap((config) => config.findings), ...document.findings];
  const where = (item) => (item.line === null ? item.file : `${item.file}:${item.line}`);
  const hints = document.hints.map((hint) => ({ ...hint, message: shellCommand.test(hint.message)
    ? hint.message.slice(0, hint.message.indexOf('; ') + 2) : hint.message }));
  return [...all, ...hints].map((item) => ({ where: where(item), message: item.message }));
}

// What a page holds that could run or load anything.
function activeParts() {
  const parts = [];
  for (const element of document.querySelectorAll('*')) {
    for (const attribute of element.attributes) {
      if (/^on/i.test(attribute.name)) parts.push(`${element.tagName} ${attribute.name}`);
      if (/^\s*javascript:/i.test(attribute.value)) parts.push(`${element.tagName} javascript:`);
    }
  }
  for (const tag of ['script', 'img', 'iframe', 'object', 'embed', 'link', 'base', 'form']) {
    for (const element of document.getElementsByTagName(tag)) parts.push(element.outerHTML);
  }
  return parts;
}

test('there are reports to open', { skip }, () => {
  assert.ok(reports.length >= 2, `reports in ${folder}: ${reports.join(', ')}`);
});

for (const name of reports) {
  test(`the HTML report of ${name}`, { skip, timeout }, async () => {
    const file = path.join(folder, `${name}.html`);
    const document = JSON.parse(fs.readFileSync(path.join(folder, `${name}.json`), 'utf8'));
    const { page, record } = await openPage(browser, file, { width: 1200 });
    try {
      assert.equal(problems(record), '');
      assert.deepEqual(record.requests, [record.url]);
      assert.deepEqual(await page.evaluate(activeParts), []);

      // Every finding and hint of the same run, where it lies and what it says; and the
      // archive's name and every member's.
      const text = await page.evaluate(() => document.body.innerText);
      const missing = findingsOf(document).filter(
        ({ where, message }) => !text.includes(where) || !text.includes(message));
      assert.deepEqual(missing, []);
      const hints = await page.$$eval('.hints li', (items) => items.map((item) => item.textContent));
      assert.equal(hints.length, document.hints.length);
      assert.deepEqual(hints.filter((hint) => shellCommand.test(hint)), []);
      assert.ok(text.includes(document.archive), document.archive);
      const members = await page.$$eval('li.member', (items) => items.length);
      assert.equal(members, document.members.filter(({ name: member }) => !member.endsWith('/'))
        .length);
      for (const { name: member } of document.members) {
        const base = member.replace(/\/$/, '').split('/').pop();
        assert.ok(text.includes(base), `member ${member}`);
      }

      // What the run comes to, first: below the archive's header its verdict, its totals and
      // its hints, and the findings below them.
      const order = await page.$eval('article.run', (run) => {
        const parts = [':scope > header', ':scope > .verdict', ':scope > .totals',
          ':scope > .hints', ':scope > .findings'];
        return parts.map((part) => [part, run.querySelector(part)?.getBoundingClientRect().top])
          .filter(([, top]) => top !== undefined);
      });
      const names = order.map(([part]) => part.replace(':scope > ', ''));
      assert.deepEqual(names, ['header', '.verdict', '.totals',
        ...(document.hints.length > 0 ? ['.hints'] : []), '.findings']);
      const tops = order.map(([, top]) => top);
      assert.deepEqual(tops, [...tops].sort((a, b) => a - b), JSON.stringify(order));

      // A phone's width: nothing wider than the screen.
      await page.setViewport({ width: 375, height: 800 });
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width <= 375, `the page is ${width} px wide at 375 px`);
      assert.deepEqual(await accessibilityViolations(page), [], 'light');
      await screenshots(page, `ztd-audit-${name}`);

      // The dark colour scheme: light text on a dark page.
      const light = await colours(page);
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
      const dark = await colours(page);
      assert.ok(luminance(light.background) > 0.8 && luminance(light.text) < 0.1,
                JSON.stringify(light));
      assert.ok(luminance(dark.background) < 0.05 && luminance(dark.text) > 0.6,
                JSON.stringify(dark));
      assert.deepEqual(await accessibilityViolations(page), [], 'dark');
      await screenshots(page, `ztd-audit-${name}-dark`);

      // On paper.
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
      const pdf = Buffer.from(await page.pdf({ format: 'A4' }));
      assert.equal(pdf.subarray(0, 5).toString('latin1'), '%PDF-');
      assert.equal(problems(record), '');
    } finally {
      await page.close();
    }
  });
}

test('a hostile member name shows as text', { skip, timeout }, async () => {
  const name = reports.find((report) => report.includes('hostile'));
  assert.ok(name, `a hostile report among ${reports.join(', ')}`);
  const { page, record } = await openPage(browser, path.join(folder, `${name}.html`));
  try {
    const names = await page.$$eval('li.member .name', (items) => items.map((item) => item.textContent));
    assert.ok(names.includes('<img src=x onerror=alert(1)>.wav'), names.join(', '));
    assert.equal(await page.evaluate(() => document.images.length), 0);
    assert.deepEqual(record.dialogs, []);
  } finally {
    await page.close();
  }
});
