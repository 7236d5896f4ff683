'use strict';
// ztd-audit's SARIF logs against the SARIF Multitool's validator: no error-level result, and one
// result per finding and hint of the JSON output of the same run, each at the rule of its kind.
//   ZTD_SARIF_LOGS  a folder of NAME.sarif and NAME.json, the two formats of one run each, as
//                   tests/ztd_audit_test.sh sarif_validation writes them; without it the test is
//                   skipped
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { validate } = require('./sarif.js');

const folder = process.env.ZTD_SARIF_LOGS;
const skip = folder ? false : 'ZTD_SARIF_LOGS names no folder: tests/ztd_audit_test.sh runs it';
const timeout = 180_000;
const logs = folder
  ? fs.readdirSync(folder).filter((name) => name.endsWith('.sarif')).map((name) => name.slice(0, -6))
  : [];

test('there are logs to validate', { skip }, () => {
  assert.ok(logs.length >= 2, `logs in ${folder}: ${logs.join(', ')}`);
});

// The logs are validated side by side: each validator run takes a second or two.
test('each log', { skip, timeout, concurrency: true }, async (t) => {
  await Promise.all(logs.map((name) =>
    t.test(name, { timeout }, async () => {
      const file = path.join(folder, `${name}.sarif`);
      const { results, console } = await validate(file);
      const errors = results.filter((result) => result.level === 'error');
      assert.deepEqual(errors, [], console);
      const others = new Set(results.map(({ ruleId, level }) => `${ruleId} (${level})`));
      t.diagnostic(`${name}: ${results.length} results below error level: ${[...others].join(', ')}`);

      const log = JSON.parse(fs.readFileSync(file, 'utf8'));
      const document = JSON.parse(fs.readFileSync(path.join(folder, `${name}.json`), 'utf8'));
      assert.equal(log.runs.length, 1);
      const [run] = log.runs;
      const kinds = [...document.configs.flatMap((config) => config.findings),
                     ...document.findings].map((finding) => finding.kind);
      const hints = document.hints.map((hint) => `hint/${hint.kind}`);
      assert.deepEqual(run.results.map((result) => result.ruleId), [...kinds, ...hints]);
      for (const result of run.results) {
        assert.equal(run.tool.driver.rules[result.ruleIndex].id, result.ruleId);
      }
    })));
});
