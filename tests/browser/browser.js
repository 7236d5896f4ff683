'use strict';
// Opens the project's pages from disk in headless Chromium and records what they do: every
// request (a page that asks for anything but itself, data: or blob: fails its test, and the
// request never leaves the browser), console errors, uncaught exceptions and dialogs. Takes
// screenshots at a phone's and a desktop's width into build/browser-artifacts/, which CI keeps,
// and checks a page with axe-core against the WCAG 2.1 AA rules.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');

const repository = path.resolve(__dirname, '..', '..');
const artifactFolder =
  process.env.ZTD_BROWSER_ARTIFACTS || path.join(repository, 'build', 'browser-artifacts');
const screenshotWidths = [375, 1200];

// ZTD_CHROMIUM names the browser; otherwise the first Chromium or Chrome on PATH.
function findChromium() {
  const setting = process.env.ZTD_CHROMIUM;
  if (setting) {
    if (!fs.existsSync(setting)) throw new Error(`ZTD_CHROMIUM=${setting}: no such file`);
    return setting;
  }
  const names = ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable'];
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no Chromium on PATH: install Debian\'s chromium, or set ZTD_CHROMIUM');
}

// The flags that keep a test browser quiet and on this machine: no first-run set-up, no
// background downloads, updates or sync, a fresh profile. The sandbox needs a user other
// than root.
function chromiumArguments(profile) {
  const flags = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    // No name is looked up, so nothing the browser does by itself reaches the network either.
    // The loopback address stays reachable, so that the harness's own test can see a request
    // that got through.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  flags.push('about:blank');
  return flags;
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ztd-chromium-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: findChromium(),
      ignoreDefaultArgs: true,
      args: chromiumArguments(profile),
      pipe: true,
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

function withoutFragment(url) {
  const cut = url.indexOf('#');
  return cut < 0 ? url : url.slice(0, cut);
}

// Opens the HTML file at `file` (a path) in a new tab and returns the tab and its record:
//   requests: every URL the page asked for, in order
//   forbidden: those that were neither the file itself nor data: or blob: (each was blocked)
//   consoleErrors, pageErrors: console.error texts and uncaught exceptions
//   dialogs: {type, message} of every alert, confirm or prompt (each dismissed)
//   console: every console message as {type, text}
async function openPage(browser, file, { width = 1200, height = 800, waitUntil = 'load' } = {}) {
  const url = pathToFileURL(path.resolve(file)).href;
  const page = await browser.newPage();
  const record = { url, requests: [], forbidden: [], consoleErrors: [], pageErrors: [],
                   dialogs: [], console: [] };
  await page.setViewport({ width, height });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const asked = request.url();
    record.requests.push(asked);
    const allowed = withoutFragment(asked) === url || asked.startsWith('data:') ||
                    asked.startsWith('blob:');
    if (allowed) {
      request.continue();
    } else {
      record.forbidden.push(asked);
      request.abort('blockedbyclient');
    }
  });
  page.on('console', (message) => {
    record.console.push({ type: message.type(), text: message.text() });
    if (message.type() === 'error') record.consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => record.pageErrors.push(String(error.message || error)));
  page.on('dialog', async (dialog) => {
    record.dialogs.push({ type: dialog.type(), message: dialog.message() });
    await dialog.dismiss();
  });
  await page.goto(url, { waitUntil });
  return { page, record };
}

// What a page did that no page of ours may do, as one message; empty when it did none of it.
function problems(record) {
  const lines = [];
  for (const asked of record.forbidden) lines.push(`request to another address: ${asked}`);
  for (const text of record.consoleErrors) lines.push(`console error: ${text}`);
  for (const text of record.pageErrors) lines.push(`uncaught exception: ${text}`);
  for (const { type, message } of record.dialogs) lines.push(`${type} dialog: ${message}`);
  return lines.join('\n');
}

// Screenshots of the whole page at each width, as ARTIFACTS/NAME-WIDTH.png; returns the paths.
async function screenshots(page, name, folder = artifactFolder) {
  fs.mkdirSync(folder, { recursive: true });
  const viewport = page.viewport();
  const files = [];
  for (const width of screenshotWidths) {
    await page.setViewport({ width, height: viewport ? viewport.height : 800 });
    const file = path.join(folder, `${name}-${width}.png`);
    await page.screenshot({ path: file, fullPage: true });
    files.push(file);
  }
  if (viewport) await page.setViewport(viewport);
  return files;
}

// The relative luminance of a CSS rgb() colour.
function luminance(colour) {
  const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// The background and text colours of a page's body, as CSS rgb() values.
async function colours(page) {
  return page.evaluate(() => {
    const style = getComputedStyle(document.body);
    return { background: style.backgroundColor, text: style.color };
  });
}

// The rules of WCAG 2.1 at levels A and AA that axe-core checks, and its two rules of landmarks:
// one main landmark, and all content inside a landmark.
const accessibilityTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const landmarkRules = { 'landmark-one-main': { enabled: true }, region: { enabled: true } };

// What axe-core finds against those rules in the page as it is shown now, one line per rule
// broken: its id, what it asks and the elements that break it; empty when nothing does. The
// checker goes in through the DevTools protocol, which no page's own policy blocks.
async function accessibilityViolations(page) {
  const present = await page.evaluate(() => typeof window.axe === 'object');
  if (!present) await page.evaluate(require('axe-core').source);
  const violations = await page.evaluate(async (tags, rules) => {
    const result = await window.axe.run(document, { runOnly: { type: 'tag', values: tags }, rules });
    return result.violations.map((violation) => ({
      id: violation.id, help: violation.help,
      targets: violation.nodes.map((node) => node.target.join(' ')),
    }));
  }, accessibilityTags, landmarkRules);
  return violations.map(({ id, help, targets }) =>
    `${id} (${help}): ${targets.length} elements: ${targets.slice(0, 6).join(', ')}`);
}

module.exports = { launch, openPage, problems, screenshots, colours, luminance, findChromium,
                   chromiumArguments, artifactFolder, screenshotWidths, repository,
                   accessibilityViolations };
