'use strict';
// The harness itself, on small pages written for each test: what it must notice and block, what
// it must let through, and the screenshots it takes.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launch, openPage, problems, screenshots, findChromium, screenshotWidths } =
  require('./browser.js');

const timeout = 60_000;
let browser;
let folder;

test.before(async () => {
  browser = await launch();
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ztd-pages-'));
});
test.after(async () => {
  await browser?.close();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

function writePage(name, body) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, `<!doctype html><html><head><meta charset="utf-8"><title>${name}</title>` +
                         `</head><body>${body}</body></html>`);
  return file;
}

// A loopback server that counts the connections it gets: none may arrive.
async function countingServer() {
  let connections = 0;
  const server = net.createServer((socket) => {
    connections += 1;
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { port: server.address().port, connections: () => connections,
           close: () => new Promise((resolve) => server.close(resolve)) };
}

test('a page that asks for anything but itself is caught and the request blocked', { timeout },
  async () => {
    const server = await countingServer();
    try {
      const outside = `http://127.0.0.1:${server.port}`;
      fs.writeFileSync(path.join(folder, 'beside.css'), 'body { color: red; }');
      const file = writePage('asks-elsewhere.html', `
        <link rel="stylesheet" href="beside.css">
        <script src="${outside}/script.js"></script>
        <img id="dot" src="data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=">
        <script>
          const blob = URL.createObjectURL(new Blob(['fine'], { type: 'text/plain' }));
          window.fromBlob = '';
          fetch(blob).then((response) => response.text()).then((text) => { window.fromBlob = text; })
            .then(() => fetch('${outside}/data.json')).catch(() => {})
            .finally(() => { document.title = 'done'; });
        </script>`);
      const { page, record } = await openPage(browser, file);
      await page.waitForFunction(() => document.title === 'done');
      // data: and blob: go through untouched.
      assert.equal(await page.evaluate(() => window.fromBlob), 'fine');
      assert.equal(await page.evaluate(() => document.getElementById('dot').naturalWidth), 1);
      await page.close();

      const self = pathToFileURL(file).href;
      assert.equal(record.requests[0], self);
      assert.deepEqual(record.forbidden.sort(), [
        `${outside}/data.json`, `${outside}/script.js`, pathToFileURL(path.join(folder, 'beside.css')).href,
      ].sort());
      assert.ok(!record.forbidden.some((url) => /^(data|blob):/.test(url)));
      assert.equal(server.connections(), 0, 'a blocked request reached the server');
      assert.match(problems(record), /request to another address: http:\/\/127\.0\.0\.1:/);
    } finally {
      await server.close();
    }
  });

test('console errors, uncaught exceptions and dialogs are recorded; a clean page has none',
  { timeout }, async () => {
    const noisy = writePage('noisy.html', `<script>
        console.log('just a line');
        console.error('something broke');
        alert('look at me');
        setTimeout(() => { throw new Error('nobody caught this'); }, 0);
        setTimeout(() => { document.title = 'done'; }, 50);
      </script>`);
    const { page, record } = await openPage(browser, noisy);
    await page.waitForFunction(() => document.title === 'done');
    await page.close();
    assert.deepEqual(record.consoleErrors, ['something broke']);
    assert.deepEqual(record.dialogs, [{ type: 'alert', message: 'look at me' }]);
    assert.equal(record.pageErrors.length, 1);
    assert.match(record.pageErrors[0], /nobody caught this/);
    assert.ok(record.console.some(({ type, text }) => type === 'log' && text === 'just a line'));
    const report = problems(record);
    for (const expected of [/console error: something broke/, /uncaught exception: .*nobody caught/,
                            /alert dialog: look at me/]) {
      assert.match(report, expected);
    }

    const clean = writePage('clean.html', '<p>Nothing to see.</p><script>console.log("hi")</script>');
    const second = await openPage(browser, clean);
    await second.page.close();
    assert.equal(problems(second.record), '');
    assert.deepEqual(second.record.requests, [pathToFileURL(clean).href]);
  });

// The width of a PNG file, from its IHDR chunk.
function pngWidth(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', `${file} is no PNG file`);
  return bytes.readUInt32BE(16);
}

test('screenshots are taken at each width into the folder given', { timeout }, async () => {
  const file = writePage('wide.html', '<h1>A heading</h1><p>Some text.</p>');
  const { page } = await openPage(browser, file, { width: 800 });
  const shots = path.join(folder, 'shots');
  const files = await screenshots(page, 'wide', shots);
  assert.deepEqual(files, screenshotWidths.map((width) => path.join(shots, `wide-${width}.png`)));
  assert.deepEqual(files.map(pngWidth), screenshotWidths);
  assert.equal(page.viewport().width, 800, 'the viewport is put back');
  await page.close();
});

test('ZTD_CHROMIUM names the browser, and a wrong one is an error', () => {
  const saved = process.env.ZTD_CHROMIUM;
  try {
    process.env.ZTD_CHROMIUM = path.join(folder, 'no-such-browser');
    assert.throws(findChromium, /ZTD_CHROMIUM=.*no such file/);
    process.env.ZTD_CHROMIUM = process.execPath;
    assert.equal(findChromium(), process.execPath);
  } finally {
    if (saved === undefined) delete process.env.ZTD_CHROMIUM;
    else process.env.ZTD_CHROMIUM = saved;
  }
});
