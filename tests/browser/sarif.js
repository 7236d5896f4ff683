'use strict';
// Validates a SARIF log with the SARIF Multitool from npm against the SARIF 2.1.0 schema that it
// ships, with the SARIF rules or with the rule kinds asked for ("Gh;Sarif" adds the rules of
// GitHub's code scanning), and returns what it found. The validator fetches the schema that a log's "$schema"
// names from the web, so the log is validated without that property, on a copy; the warning
// that it lacks one (SARIF2008, and GH1013 of GitHub's rules) is therefore left out of the
// results.
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// The validator itself, not npm's wrapper of it, which hands its arguments to a shell.
const multitool = require('@microsoft/sarif-multitool-linux');
const schema = path.join(path.dirname(require.resolve('@microsoft/sarif-multitool-linux/package.json')),
                         'sarif-2.1.0.json');

// A result's message as text: its own, or its rule's message string with the arguments put in.
function messageText(result, rules) {
  const message = result.message || {};
  if (message.text !== undefined) return message.text;
  const rule = rules[result.ruleIndex] || rules.find((candidate) => candidate.id === result.ruleId);
  const template = rule?.messageStrings?.[message.id]?.text;
  if (template === undefined) return (message.arguments || []).join(' ');
  return template.replace(/\{(\d+)\}/g, (_, n) => message.arguments?.[Number(n)] ?? '');
}

// Resolves to { code, console, results: [{ ruleId, level, message }] } for the log at `file`;
// `ruleKinds` as the validator's --rule-kind takes them, such as "Gh;Sarif".
async function validate(file, { ruleKinds } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ztd-sarif-'));
  try {
    const text = fs.readFileSync(file, 'utf8');
    let input = text;
    try {
      const log = JSON.parse(text);
      if (log && typeof log === 'object' && '$schema' in log) {
        delete log.$schema;
        input = JSON.stringify(log, null, 2);
      }
    } catch {
      // Not JSON: the validator says so itself.
    }
    const copy = path.join(folder, path.basename(file));
    fs.writeFileSync(copy, input);
    const output = path.join(folder, 'validation.sarif');
    const { code, console } = await new Promise((resolve) => {
      const kinds = ruleKinds ? ['--rule-kind', ruleKinds] : [];
      execFile(multitool, ['validate', copy, '--json-schema', schema, ...kinds, '--output', output],
               { timeout: 120_000 }, (error, stdout, stderr) => {
                 resolve({ code: error ? (error.code ?? 1) : 0, console: stdout + stderr });
               });
    });
    if (!fs.existsSync(output)) {
      throw new Error(`the SARIF validator wrote no results (exit code ${code}):\n${console}`);
    }
    const run = JSON.parse(fs.readFileSync(output, 'utf8')).runs[0];
    const rules = run.tool.driver.rules || [];
    const results = (run.results || [])
      .filter((result) => result.ruleId !== 'SARIF2008' && result.ruleId !== 'GH1013')
      .map((result) => ({ ruleId: result.ruleId, level: result.level || 'warning',
                          message: messageText(result, rules) }));
    return { code, console, results };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

module.exports = { validate, schema };
