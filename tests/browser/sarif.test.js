'use strict';
// The SARIF validator that the tests of SARIF logs will use: it must tell a valid log from an
// invalid one, and name what is wrong with the invalid one.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { validate } = require('./sarif.js');

const timeout = 180_000;
let folder;
test.before(() => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ztd-sarif-logs-'));
});
test.after(() => fs.rmSync(folder, { recursive: true, force: true }));

function writeLog(name, log) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, typeof log === 'string' ? log : JSON.stringify(log, null, 2));
  return file;
}

// One warning of a missing file, at the config line that names it.
const validLog = {
  $schema: 'https://json.schemastore.org/sarif-2.1.0.json',
  version: '2.1.0',
  runs: [{
    tool: {
      driver: {
        name: 'ztd-audit',
        version: '1.0.0',
        // A reserved domain of examples: a tool's address spares the validator's warning.
        informationUri: 'https://example.com/',
        rules: [{ id: 'missing-file', shortDescription: { text: 'A configured file is missing.' } }],
      },
    },
    results: [{
      ruleId: 'missing-file',
      ruleIndex: 0,
      level: 'warning',
      message: { text: 'animals/emberoo/hop.wav is not in ztd' },
      locations: [{
        physicalLocation: { artifactLocation: { uri: 'emberoo.uca' }, region: { startLine: 18 } },
      }],
    }],
  }],
};

test('a valid SARIF 2.1.0 log passes', { timeout }, async () => {
  const { results, console } = await validate(writeLog('valid.sarif', validLog));
  assert.deepEqual(results, [], console);
});

test('an invalid log fails with what is wrong in it', { timeout }, async () => {
  const invalid = structuredClone(validLog);
  delete invalid.runs[0].tool.driver.name;
  invalid.runs[0].results[0].level = 'loud';
  const { results, console } = await validate(writeLog('invalid.sarif', invalid));
  const errors = results.filter((result) => result.level === 'error');
  assert.ok(errors.some(({ message }) => /driver.*'name' is missing/.test(message)), console);
  assert.ok(errors.some(({ message }) => /level.*"loud"/.test(message)), console);
  assert.match(console, /error JSON\d+/);
});

test('a file that is not JSON fails', { timeout }, async () => {
  const { results, console } = await validate(writeLog('broken.sarif', '{ "version": "2.1.0", '));
  assert.ok(results.some((result) => result.level === 'error'), console);
});
