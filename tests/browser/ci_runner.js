'use strict';
// Runs the jobs of a GitHub Actions workflow or of a .gitlab-ci.yml on this machine as hosted
// runners would: each job's own shell steps with bash, in order, on a fresh runner folder of its
// own (a home, a temporary folder and a workspace), with the file's environment. What the
// hosted services do is stood in for by the caller: GitHub's `uses:` steps by the functions of
// `actions`, keyed by the action's name, the repository's or project's variables by `vars` or
// `variables`, GitLab's cache by a folder. GitHub's expressions are the few that the examples
// use: a context value such as `steps.source.outputs.commit` or `vars.NAME`, and as a condition
// `always()`, `success()`, `failure()`, `cancelled()`, `!cancelled()` or a value `==` or `!=` a
// quoted string. Anything else, and any keyword that the runners do not stand in for, throws,
// so that an example cannot use what they would get wrong.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const YAML = require('yaml');

const stepTimeout = 15 * 60 * 1000;

function readYaml(file) {
  const document = YAML.parseDocument(fs.readFileSync(file, 'utf8'), { uniqueKeys: true });
  if (document.errors.length > 0) throw new Error(`${file}: ${document.errors.join('\n')}`);
  return document.toJS();
}

// Runs `script` with the shell line given, its output into `log`; returns the exit code.
function runShell(shell, script, { cwd, env, scriptFile, log }) {
  fs.writeFileSync(scriptFile, script);
  const out = fs.openSync(log, 'w');
  try {
    const result = spawnSync(shell[0], [...shell.slice(1), scriptFile],
                             { cwd, env, stdio: ['ignore', out, out], timeout: stepTimeout });
    if (result.error) throw result.error;
    return result.status ?? 128;
  } finally {
    fs.closeSync(out);
  }
}

// A fresh runner of its own under `root`: home, temp and workspace.
function freshRunner(root, name) {
  const folder = fs.mkdtempSync(path.join(root, `${name}-`));
  const runner = {};
  for (const part of ['home', 'temp', 'workspace']) {
    runner[part] = path.join(folder, part);
    fs.mkdirSync(runner[part]);
  }
  return runner;
}

function expandHome(file, home) {
  return file === '~' ? home : file.startsWith('~/') ? path.join(home, file.slice(2)) : file;
}

function copyInto(from, to) {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.cpSync(from, to, { recursive: true, verbatimSymlinks: true });
}

function lookup(context, name) {
  if (!/^[A-Za-z_][\w-]*(\.[\w-]+)*$/.test(name)) throw new Error(`expression not understood: ${name}`);
  let value = context;
  for (const part of name.split('.')) {
    if (value === undefined || value === null || typeof value !== 'object') {
      throw new Error(`no value for ${name}`);
    }
    value = Object.prototype.hasOwnProperty.call(value, part) ? value[part] : undefined;
  }
  // As in GitHub's own, a missing property is an empty string; a missing context is an error.
  return value === undefined || value === null ? '' : String(value);
}

// Every ${{ NAME }} of `text` replaced by its value in the context.
function substitute(text, context) {
  return String(text).replace(/\$\{\{\s*(.*?)\s*\}\}/g, (_, name) => lookup(context, name));
}

// Whether the condition holds: `status` is the job's so far, 'success' or 'failure'.
function condition(expression, context, status) {
  if (expression === undefined) return status === 'success';
  let text = String(expression).trim();
  const wrapped = /^\$\{\{\s*(.*?)\s*\}\}$/.exec(text);
  if (wrapped) text = wrapped[1];
  const calls = { 'always()': true, 'success()': status === 'success',
                  'failure()': status === 'failure', 'cancelled()': false, '!cancelled()': true };
  if (text in calls) return calls[text];
  const comparison = /^([\w.-]+)\s*(==|!=)\s*'([^']*)'$/.exec(text);
  if (!comparison) throw new Error(`condition not understood: ${expression}`);
  // A condition without a status function holds only while every step before it passed.
  const equal = lookup(context, comparison[1]) === comparison[3];
  return status === 'success' && (comparison[2] === '==' ? equal : !equal);
}

// KEY=VALUE lines of a file that a step appended to (GITHUB_OUTPUT, GITHUB_ENV).
function keyValues(file) {
  const values = {};
  if (!fs.existsSync(file)) return values;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line === '') continue;
    const at = line.indexOf('=');
    if (at <= 0) throw new Error(`${path.basename(file)}: a line this runner cannot read: ${line}`);
    values[line.slice(0, at)] = line.slice(at + 1);
  }
  return values;
}

function stringValues(object, context) {
  return Object.fromEntries(Object.entries(object || {}).map(([key, value]) =>
    [key, substitute(value, context)]));
}

// Runs the jobs of the GitHub workflow `file` one after another, in the order of the file, each
// on a fresh runner. A job whose `needs` did not all succeed runs only if its condition says so.
// Options: root (the folder for runners), env (the machine's environment: PATH with the
// stand-ins first), vars, actions (name -> async function(inputs, job) that throws to fail the
// step). Resolves to { JOB: { conclusion, steps: [{ name, outcome, code, output }], runner } }.
async function runGithubWorkflow(file, options) {
  const workflow = readYaml(file);
  const jobs = {};
  for (const [name, job] of Object.entries(workflow.jobs || {})) {
    const needs = [].concat(job.needs ?? []);
    for (const need of needs) {
      if (!jobs[need]) throw new Error(`${name} needs ${need}, which does not come before it`);
    }
    const status = needs.every((need) => jobs[need].conclusion === 'success') ? 'success' : 'failure';
    jobs[name] = condition(job.if, { vars: options.vars }, status)
      ? await runGithubJob(workflow, job, name, options)
      : { conclusion: 'skipped', steps: [] };
  }
  return jobs;
}

async function runGithubJob(workflow, job, jobName, { root, env, vars, actions }) {
  const runner = freshRunner(root, jobName);
  const context = { vars, runner: { os: 'Linux', temp: runner.temp },
                    github: { workspace: runner.workspace }, env: {}, steps: {} };
  const jobEnv = { ...env, HOME: runner.home, RUNNER_TEMP: runner.temp, RUNNER_OS: 'Linux',
                   GITHUB_WORKSPACE: runner.workspace, GITHUB_ACTIONS: 'true', CI: 'true' };
  for (const scope of [workflow.env, job.env]) {
    Object.assign(context.env, stringValues(scope, context));
  }
  Object.assign(jobEnv, context.env);
  const results = [];
  const posts = [];
  let status = 'success';
  const shellDefault = job.defaults?.run?.shell ?? workflow.defaults?.run?.shell;

  for (const [index, step] of (job.steps || []).entries()) {
    const name = step.name ?? step.uses ?? String(step.run).split('\n')[0];
    if (step['continue-on-error'] !== undefined || step['timeout-minutes'] !== undefined) {
      throw new Error(`${name}: continue-on-error and timeout-minutes are not stood in for`);
    }
    const result = { name, outcome: 'skipped', code: null, output: '' };
    results.push(result);
    const outputs = {};
    if (step.id !== undefined) context.steps[step.id] = { outputs, outcome: 'skipped' };
    if (!condition(step.if, context, status)) continue;
    const stepEnv = { ...jobEnv, ...stringValues(step.env, context) };
    if (step.uses !== undefined) {
      const action = actions[step.uses.split('@')[0]];
      if (!action) throw new Error(`${name}: no stand-in for ${step.uses}`);
      const inputs = stringValues(step.with, context);
      try {
        const done = await action(inputs, { runner, outputs, env: stepEnv, posts });
        result.outcome = 'success';
        result.output = done?.output ?? '';
      } catch (error) {
        result.outcome = 'failure';
        result.output = String(error.stack || error);
      }
    } else {
      const shell = step.shell ?? shellDefault;
      // bash with `shell: bash` as GitHub's runner starts it; without one, bash -e.
      const line = shell === undefined ? ['bash', '-e']
        : shell === 'bash' ? ['bash', '--noprofile', '--norc', '-eo', 'pipefail'] : null;
      if (!line) throw new Error(`${name}: shell ${shell} is not stood in for`);
      const files = {};
      for (const kind of ['OUTPUT', 'ENV', 'PATH']) {
        files[kind] = path.join(runner.temp, `.github-${kind.toLowerCase()}-${index}`);
        fs.writeFileSync(files[kind], '');
        stepEnv[`GITHUB_${kind}`] = files[kind];
      }
      const log = path.join(runner.temp, `.step-${index}.log`);
      const cwd = step['working-directory']
        ? path.resolve(runner.workspace, substitute(step['working-directory'], context))
        : runner.workspace;
      result.code = runShell(line, substitute(step.run, context),
                             { cwd, env: stepEnv, scriptFile: path.join(runner.temp, `.step-${index}.sh`), log });
      result.output = fs.readFileSync(log, 'utf8');
      result.outcome = result.code === 0 ? 'success' : 'failure';
      Object.assign(outputs, keyValues(files.OUTPUT));
      const added = keyValues(files.ENV);
      Object.assign(jobEnv, added);
      Object.assign(context.env, added);
      const paths = fs.readFileSync(files.PATH, 'utf8').split('\n').filter(Boolean);
      if (paths.length > 0) jobEnv.PATH = [...paths.reverse(), jobEnv.PATH].join(path.delimiter);
    }
    if (step.id !== undefined) context.steps[step.id].outcome = result.outcome;
    if (result.outcome === 'failure') status = 'failure';
  }
  // The actions' post steps, last first, as the runner runs them.
  for (const post of posts.reverse()) await post(status);
  return { conclusion: status, steps: results, runner };
}

// GitLab's keywords at the top of a .gitlab-ci.yml, which are no job.
const gitlabKeywords = new Set(['default', 'include', 'stages', 'variables', 'workflow', 'image',
                                'services', 'cache', 'before_script', 'after_script']);

function gitlabJobs(file) {
  const pipeline = readYaml(file);
  return Object.keys(pipeline).filter((key) => !gitlabKeywords.has(key) && !key.startsWith('.'));
}

// $NAME and ${NAME} of `text` from `variables`, as GitLab expands a cache key.
function expandVariables(text, variables) {
  return String(text).replace(/\$(?:\{(\w+)\}|(\w+))/g, (_, braced, plain) =>
    variables[braced ?? plain] ?? '');
}

// Runs the job `jobName` of the .gitlab-ci.yml `file` in the repository `repository` (a folder,
// copied as the runner clones it) with the project's CI/CD variables `variables`, its cache in
// the folder `cache`, on a fresh runner folder whose temporary folder stands in for the
// container's /tmp (TMPDIR). Resolves to { conclusion, code, output, artifacts: { NAME: file },
// cacheRestored, runner }: artifacts holds the report files that the job's artifacts keep.
function runGitlabJob(file, jobName, { root, env, variables, repository, cache }) {
  const pipeline = readYaml(file);
  const job = pipeline[jobName];
  if (!job || job.script === undefined) throw new Error(`${file} has no job ${jobName}`);
  for (const key of ['rules', 'only', 'except', 'services', 'parallel', 'trigger', 'extends',
                     'after_script']) {
    if (job[key] !== undefined || (key === 'after_script' && pipeline[key] !== undefined)) {
      throw new Error(`${jobName}: ${key} is not stood in for`);
    }
  }
  const runner = freshRunner(root, jobName);
  copyInto(repository, runner.workspace);
  const jobVariables = { ...variables, CI: 'true', GITLAB_CI: 'true', CI_JOB_NAME: jobName,
                         CI_PROJECT_DIR: runner.workspace };
  for (const scope of [pipeline.variables, job.variables]) {
    for (const [key, value] of Object.entries(scope || {})) {
      jobVariables[key] = expandVariables(typeof value === 'object' ? value.value : value, jobVariables);
    }
  }
  const jobCache = job.cache ?? pipeline.cache;
  const cacheKey = jobCache && expandVariables(jobCache.key ?? 'default', jobVariables);
  const cached = jobCache && path.join(cache, cacheKey.replace(/[^\w.-]/g, '_'));
  let cacheRestored = false;
  if (cached && fs.existsSync(cached)) {
    for (const entry of jobCache.paths || []) {
      if (fs.existsSync(path.join(cached, entry))) {
        copyInto(path.join(cached, entry), path.join(runner.workspace, entry));
      }
    }
    cacheRestored = true;
  }
  const lines = [...[].concat(job.before_script ?? pipeline.before_script ?? []),
                 ...[].concat(job.script)];
  // GitLab's bash runs the lines in one shell that stops at the first that fails.
  const script = ['set -eo pipefail', ...lines].join('\n') + '\n';
  const log = path.join(runner.temp, 'job.log');
  const code = runShell(['bash', '--noprofile', '--norc'], script,
                        { cwd: runner.workspace,
                          env: { ...env, HOME: runner.home, TMPDIR: runner.temp, ...jobVariables },
                          scriptFile: path.join(runner.temp, 'job.sh'), log });
  const conclusion = code === 0 ? 'success' : 'failure';

  const when = (setting) => setting === 'always' || (setting ?? 'on_success') ===
    (conclusion === 'success' ? 'on_success' : 'on_failure');
  if (cached && when(jobCache.when)) {
    fs.rmSync(cached, { recursive: true, force: true });
    fs.mkdirSync(cached, { recursive: true });
    for (const entry of jobCache.paths || []) {
      const from = path.join(runner.workspace, entry);
      if (fs.existsSync(from)) copyInto(from, path.join(cached, entry));
    }
  }
  const artifacts = {};
  if (job.artifacts && when(job.artifacts.when)) {
    for (const [name, report] of Object.entries(job.artifacts.reports || {})) {
      const kept = path.join(runner.workspace, report);
      if (fs.existsSync(kept)) artifacts[name] = kept;
    }
  }
  return { conclusion, code, output: fs.readFileSync(log, 'utf8'), artifacts, cacheRestored, runner };
}

module.exports = { runGithubWorkflow, runGitlabJob, gitlabJobs, readYaml, expandHome, copyInto };
