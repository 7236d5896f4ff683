#!/usr/bin/env bash
# Installs the browser tests' npm modules exactly as package-lock.json records them, after
# checking that the lock file fetches nothing from anywhere but the npm registry and pins every
# package by its checksum. No package's install script runs: the one there is, the SARIF
# Multitool's, only makes its program executable, which this script does itself.
#   tests/browser/install.sh
set -euo pipefail
cd "$(dirname "$0")"

node - << 'CHECK'
const lock = require('./package-lock.json');
const registry = 'https://registry.npmjs.org/';
const problems = [];
for (const [where, entry] of Object.entries(lock.packages || {})) {
  if (where === '') continue;
  if (entry.link) problems.push(`${where}: a link to ${entry.resolved}`);
  if (entry.resolved !== undefined && !entry.resolved.startsWith(registry)) {
    problems.push(`${where}: fetched from ${entry.resolved}`);
  }
  if (!/^\d+\.\d+\.\d+(-[0-9A-Za-z.-]+)?$/.test(entry.version || '')) {
    problems.push(`${where}: version ${JSON.stringify(entry.version)} is no registry version`);
  }
  if (!/^sha512-/.test(entry.integrity || '')) problems.push(`${where}: no sha512 checksum`);
}
if (lock.lockfileVersion < 2 || Object.keys(lock.packages || {}).length < 2) {
  problems.push('package-lock.json records no packages');
}
if (problems.length > 0) {
  console.error(`package-lock.json:\n  ${problems.join('\n  ')}`);
  process.exit(1);
}
CHECK

npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
chmod u+x node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
