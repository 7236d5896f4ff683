'use strict';
// ztd-audit's SARIF logs against the SARIF Multitool's validator, with the SARIF rules and with
// GitHub's code scanning rules too: no error-level result; one run per archive, each with an
// automation id of its own; one result per finding and hint of the JSON output of the same run,
// each at the rule of its kind, at a file of the folder the run started in (no base id to
// resolve), on a line from 1, with a fingerprint no other result of its run has.
//   ZTD_SARIF_LOGS  a folder of NAME.sarif and NAME.json, the two formats of one run each, as
//                   tests/ztd_audit_test.sh sarif_validation writes them, made in the folder
//                   that their relative paths start in; without it the test is skipped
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
  assert.ok(logs.includes('several'), 'a log of several archives');
});

// The JSON document's archives, one for each run of the log.
function archivesOf(document) {
  return document.archives ?? [document];
}

function checkRuns(name, log, document) {
  const archives = archivesOf(document);
  assert.equal(log.runs.length, archives.length);
  const automations = log.runs.map((run) => run.automationDetails?.id);
  assert.equal(new Set(automations).size, automations.length, `automation ids ${automations}`);
  log.runs.forEach((run, i) => {
    assert.match(automations[i], /^ztd-audit\/[^/]+\/$/);
    const archive = archives[i];
    const kinds = [...archive.configs.flatMap((config) => config.findings),
                   ...archive.findings].map((finding) => finding.kind);
    const hints = archive.hints.map((hint) => `hint/${hint.kind}`);
    assert.deepEqual(run.results.map((result) => result.ruleId), [...kinds, ...hints]);
    assert.equal(run.originalUriBaseIds, undefined);
    const fingerprints = new Set();
    for (const result of run.results) {
      assert.equal(run.tool.driver.rules[result.ruleIndex].id, result.ruleId);
      const [{ physicalLocation: place }] = result.locations;
      const uri = place.artifactLocation.uri;
      assert.equal(place.artifactLocation.uriBaseId, undefined, uri);
      // The runs were made in the folder above the logs' folder.
      const file = path.join(folder, '..', decodeURIComponent(uri));
      assert.ok(fs.statSync(file, { throwIfNoEntry: false })?.isFile(), `${name}: ${uri} is a file`);
      assert.ok(place.region.startLine >= 1, `${name}: ${uri} line`);
      const fingerprint = result.partialFingerprints['ztdAudit/v1'];
      assert.match(fingerprint, /^[0-9a-f]{16}(:\d+)?$/);
      assert.ok(!fingerprints.has(fingerprint), `${name}: fingerprint ${fingerprint} repeated`);
      fingerprints.add(fingerprint);
    }
  });
}

// The logs are validated side by side: each validator run takes a second or two.
for (const [rules, ruleKinds] of [['SARIF rules', undefined], ['GitHub and SARIF rules', 'Gh;Sarif']]) {
  test(`each log, ${rules}`, { skip, timeout, concurrency: true }, async (t) => {
    await Promise.all(logs.map((name) =>
      t.test(name, { timeout }, async () => {
        const file = path.join(folder, `${name}.sarif`);
        const { results, console } = await validate(file, { ruleKinds });
        const errors = results.filter((result) => result.level === 'error');
        assert.deepEqual(errors, [], console);
        const others = new Set(results.map(({ ruleId, level }) => `${ruleId} (${level})`));
        t.diagnostic(`${name}: ${results.length} results below error level: ${[...others].join(', ')}`);

        const log = JSON.parse(fs.readFileSync(file, 'utf8'));
        const document = JSON.parse(fs.readFileSync(path.join(folder, `${name}.json`), 'utf8'));
        checkRuns(name, log, document);
      })));
  });
}
