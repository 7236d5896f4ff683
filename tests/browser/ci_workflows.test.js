'use strict';
// The example CI files in examples/ci/, run as pasted: each job's own shell steps with bash, in
// order, on fresh runner folders (ci_runner.js), in a repository that holds a mod at the path
// that the file names. What the hosted services do is stood in for: the checkout is a copy of
// that repository; the repository's variables name this project's own git repository and its
// commit; the cache is a folder shared by the runs of this file, so that only the first run of
// each file builds ztd-audit; sudo and apt-get are stand-ins (ci_stand_ins/) that install nothing
// and fail unless each package is installed; GitHub's SARIF upload is the SARIF Multitool's
// validator with GitHub's rules and SARIF's own; GitLab's code quality report is read with jq.
//   ZTD_CI_SOURCE  this project's git repository, whose HEAD the jobs build
//   ZTD_CI_MODS    a folder of two mod folders: findings/ (a finding of every kind) and clean/
//                  (none); tests/ztd_audit_test.sh ci_workflows makes them
// Without them the test is skipped.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { runGithubWorkflow, runGitlabJob, gitlabJobs, readYaml, expandHome, copyInto } =
  require('./ci_runner.js');
const { validate } = require('./sarif.js');

const source = process.env.ZTD_CI_SOURCE;
const mods = process.env.ZTD_CI_MODS;
const skip = source && mods ? false : 'ZTD_CI_SOURCE and ZTD_CI_MODS: tests/ztd_audit_test.sh runs it';
const examples = path.join(__dirname, '..', '..', 'examples', 'ci');
const githubFile = path.join(examples, 'github-workflow.yml');
const gitlabFile = path.join(examples, 'gitlab-ci.yml');
const timeout = 20 * 60 * 1000;

let scratch;
let aptLog;
let env;
let commit;
let buildPackages;
test.before(() => {
  if (skip) return;
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ztd-ci-'));
  aptLog = path.join(scratch, 'apt.log');
  env = { ...process.env, ZTD_CI_APT_LOG: aptLog,
          PATH: [path.join(__dirname, 'ci_stand_ins'), process.env.PATH].join(path.delimiter) };
  for (const name of Object.keys(env)) {
    // Variables of the test's own runner that a hosted runner does not have.
    if (/^(GITHUB_|RUNNER_|CI_|GITLAB_)/.test(name)) delete env[name];
  }
  commit = execFileSync('git', ['-C', source, 'rev-parse', 'HEAD'], { encoding: 'utf8' }).trim();
  buildPackages = execFileSync(path.join(source, 'run'), ['packages', 'build'], { encoding: 'utf8' })
    .split('\n').filter(Boolean);
});
test.after(() => {
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// A repository that holds the mod `kind` (findings or clean) at `modPath`.
function repositoryWith(kind, modPath) {
  const repository = fs.mkdtempSync(path.join(scratch, `repository-${kind}-`));
  copyInto(path.join(mods, kind), path.join(repository, modPath));
  return repository;
}

function installedPackages() {
  const packages = fs.existsSync(aptLog) ? fs.readFileSync(aptLog, 'utf8').split('\n').filter(Boolean) : [];
  fs.rmSync(aptLog, { force: true });
  return [...new Set(packages)].sort();
}

// A SARIF location's file, relative to the root of the repository, through originalUriBaseIds.
function repositoryPath(location, run) {
  let { uri, uriBaseId } = location.physicalLocation.artifactLocation;
  for (let depth = 0; uriBaseId !== undefined && uriBaseId !== '%SRCROOT%'; depth++) {
    const base = run.originalUriBaseIds?.[uriBaseId];
    assert.ok(base && depth < 10, `the base ${uriBaseId} of ${uri} is not defined`);
    uri = base.uri + uri;
    uriBaseId = base.uriBaseId;
  }
  return decodeURIComponent(uri);
}

// The stand-ins of the workflow's actions. The upload's SARIF logs are kept in `uploads`.
function githubActions(repository, uploads) {
  const cache = path.join(scratch, 'github-cache');
  return {
    'actions/checkout': async (inputs, { runner }) => {
      assert.deepEqual(inputs, {}, 'the checkout of the workflow\'s own repository takes no inputs');
      copyInto(repository, runner.workspace);
    },
    // Restores the path kept under the key, or keeps it there once the job has succeeded.
    'actions/cache': async (inputs, { runner, outputs, posts }) => {
      assert.ok(inputs.key && inputs.path, 'a cache has a key and a path');
      assert.match(inputs.key, new RegExp(`${commit}$`), 'the key ends in the source\'s commit');
      const kept = path.join(cache, inputs.key);
      const where = expandHome(inputs.path, runner.home);
      outputs['cache-hit'] = String(fs.existsSync(kept));
      if (fs.existsSync(kept)) {
        copyInto(kept, where);
        return { output: `restored ${inputs.key}` };
      }
      posts.push(async (status) => {
        if (status === 'success' && fs.existsSync(where)) copyInto(where, kept);
      });
      return { output: `no cache for ${inputs.key}` };
    },
    'github/codeql-action/upload-sarif': async (inputs, { runner }) => {
      const file = path.join(runner.workspace, inputs.sarif_file);
      assert.ok(fs.existsSync(file), `${inputs.sarif_file} was written`);
      const { results, console } = await validate(file, { ruleKinds: 'Gh;Sarif' });
      const errors = results.filter((result) => result.level === 'error');
      assert.deepEqual(errors, [], console);
      uploads.push({ log: JSON.parse(fs.readFileSync(file, 'utf8')), workspace: runner.workspace });
    },
  };
}

function outcomes(job) {
  return job.steps.map((step) => `${step.name}: ${step.outcome}`);
}

// Every step of the job passed, or skipped as `skipped` names them.
function assertPassed(job, what, skipped = []) {
  const expected = job.steps.map((step) =>
    `${step.name}: ${skipped.includes(step.name) ? 'skipped' : 'success'}`);
  const failed = job.steps.filter((step) => step.outcome === 'failure');
  assert.deepEqual(outcomes(job), expected,
                   `${what}:\n${failed.map((step) => `--- ${step.name}\n${step.output}`).join('\n')}`);
  assert.equal(job.conclusion, 'success');
}

// The files that the workflow commands of `output` name, each of which the workspace holds.
function annotatedFiles(output, workspace) {
  const files = [...output.matchAll(/^::(error|warning|notice) file=([^,:]*)/gm)].map((m) => m[2]);
  for (const file of files) assert.ok(fs.existsSync(path.join(workspace, file)), `${file} is in the repository`);
  return files;
}

test('the GitHub workflow', { skip, timeout }, async (t) => {
  const workflow = readYaml(githubFile);
  const modPath = workflow.env.MOD;
  assert.ok(modPath && !path.isAbsolute(modPath), 'MOD is a folder of the repository');
  const vars = { ZTD_AUDIT_GIT: source, ZTD_AUDIT_REF: commit };
  const build = 'Build ztd-audit';

  await t.test('a mod with findings: uploaded, then annotated, and the second job fails', async () => {
    const uploads = [];
    const jobs = await runGithubWorkflow(githubFile, {
      root: scratch, env, vars, actions: githubActions(repositoryWith('findings', modPath), uploads) });
    // The first job builds ztd-audit and keeps it; the second finds it in the cache.
    assertPassed(jobs['code-scanning'], 'code scanning');
    assert.deepEqual(installedPackages(), [...buildPackages].sort());
    const [{ log, workspace }] = uploads;
    const results = log.runs.flatMap((run) => run.results.map((result) => ({ result, run })));
    assert.ok(results.some(({ result }) => result.level === 'error'), 'the errors are uploaded');
    for (const { result, run } of results) {
      for (const location of result.locations) {
        const file = repositoryPath(location, run);
        assert.ok(file.startsWith(`${modPath}/`), `${file} lies in ${modPath}`);
        assert.ok(fs.existsSync(path.join(workspace, file)), `${file} is in the repository`);
      }
    }

    const annotations = jobs.annotations;
    const audit = annotations.steps.at(-1);
    assert.deepEqual(outcomes(annotations),
                     annotations.steps.map((step) => `${step.name}: ${
                       step === audit ? 'failure' : step.name === build ? 'skipped' : 'success'}`),
                     audit.output);
    assert.equal(audit.code, 1, `--fail-on warning ends the audit with 1:\n${audit.output}`);
    assert.match(audit.output, new RegExp(`^::error file=${modPath}/`, 'm'));
    assert.match(audit.output, new RegExp(`^::warning file=${modPath}/`, 'm'));
    assert.ok(annotatedFiles(audit.output, annotations.runner.workspace).length >= 5);
    assert.equal(annotations.conclusion, 'failure');
  });

  await t.test('a clean mod: every step passes, with ztd-audit from the cache', async () => {
    const uploads = [];
    const jobs = await runGithubWorkflow(githubFile, {
      root: scratch, env, vars, actions: githubActions(repositoryWith('clean', modPath), uploads) });
    assertPassed(jobs['code-scanning'], 'code scanning', [build]);
    assertPassed(jobs.annotations, 'annotations', [build]);
    assert.deepEqual(uploads[0].log.runs.flatMap((run) => run.results), []);
    assert.doesNotMatch(jobs.annotations.steps.at(-1).output, /^::(error|warning)/m);
  });

  await t.test('without the repository\'s variables: the first step says which to set', async () => {
    const jobs = await runGithubWorkflow(githubFile, {
      root: scratch, env, vars: {}, actions: githubActions(repositoryWith('clean', modPath), []) });
    for (const job of Object.values(jobs)) {
      const fetch = job.steps.find((step) => step.name === 'Fetch ztd-audit\'s source');
      assert.equal(fetch.outcome, 'failure');
      assert.match(fetch.output, /set the repository variable ZTD_AUDIT_GIT to the git URL of ztd-audit/);
      assert.equal(job.steps.find((step) => step.name === build).outcome, 'skipped');
      assert.equal(job.conclusion, 'failure');
    }
    installedPackages();
  });
});

test('the README shows the example files as they are', { skip }, () => {
  const readme = fs.readFileSync(path.join(__dirname, '..', '..', 'README.md'), 'utf8');
  const section = /^### A mod's repository in CI\n([\s\S]*?)^### /m.exec(readme)?.[1];
  assert.ok(section, 'the README has the section');
  const excerpts = [...section.matchAll(/^```yaml\n([\s\S]*?)^```$/gm)].map((m) => m[1]);
  assert.ok(excerpts.length > 0, 'the section shows the files');
  const files = fs.readdirSync(examples).map((name) => fs.readFileSync(path.join(examples, name), 'utf8'));
  for (const excerpt of excerpts) {
    assert.ok(files.some((text) => text.includes(excerpt)), `an excerpt of no example file:\n${excerpt}`);
  }
});

test('the GitLab job', { skip, timeout }, async (t) => {
  assert.deepEqual(gitlabJobs(gitlabFile), ['ztd-audit']);
  const modPath = readYaml(gitlabFile)['ztd-audit'].variables.MOD;
  assert.ok(modPath && !path.isAbsolute(modPath), 'MOD is a folder of the repository');
  const cache = path.join(scratch, 'gitlab-cache');
  const run = (kind, variables) => runGitlabJob(gitlabFile, 'ztd-audit', {
    root: scratch, env, variables, repository: repositoryWith(kind, modPath), cache });
  const variables = { ZTD_AUDIT_GIT: source, ZTD_AUDIT_REF: commit };
  // What cmake says when it configures a build.
  const built = /Build files have been written to/;
  // jq's exit status with -e: 0 when the filter gives true.
  const jq = (filter, file) => spawnSync('jq', ['-e', '--arg', 'mod', modPath, filter, file],
                                         { encoding: 'utf8' });

  await t.test('a mod with findings: the report is kept and --fail-on warning fails the job', () => {
    const job = run('findings', variables);
    assert.equal(job.code, 1, job.output);
    assert.equal(job.cacheRestored, false);
    assert.match(job.output, built);
    assert.deepEqual(installedPackages(), [...buildPackages, 'ca-certificates', 'git'].sort(),
                     'the build packages, and git with the certificates that the image lacks');
    const report = job.artifacts.codequality;
    assert.ok(report, `the code quality report is kept:\n${job.output}`);
    const fields = jq(`type == "array" and length > 0 and all(.[];
        (.description | type == "string" and length > 0) and
        (.check_name | type == "string" and length > 0) and
        (.fingerprint | type == "string" and length > 0) and
        (.severity | IN("info", "minor", "major", "critical")) and
        (.location.path | type == "string" and startswith($mod + "/")) and
        (.location.lines.begin | type == "number" and . >= 1 and floor == .)) and
      (map(.fingerprint) | unique | length) == length and
      any(.[]; .location.lines.begin > 1)`, report);
    assert.equal(fields.status, 0, `${fields.stdout}${fields.stderr}${fs.readFileSync(report, 'utf8')}`);
    for (const issue of JSON.parse(fs.readFileSync(report, 'utf8'))) {
      assert.ok(fs.existsSync(path.join(job.runner.workspace, issue.location.path)),
                `${issue.location.path} is in the repository`);
    }
  });

  await t.test('a clean mod: the job passes with ztd-audit from the cache', () => {
    const job = run('clean', variables);
    assert.equal(job.code, 0, job.output);
    assert.equal(job.cacheRestored, true);
    assert.doesNotMatch(job.output, built);
    assert.equal(jq('. == []', job.artifacts.codequality ?? 'no report').status, 0);
    installedPackages();
  });

  await t.test('without the project\'s variables: the job says which to set', () => {
    const job = run('clean', {});
    assert.notEqual(job.code, 0);
    assert.match(job.output, /set the CI\/CD variable ZTD_AUDIT_GIT to the git URL of ztd-audit/);
    assert.doesNotMatch(job.output, built);
    installedPackages();
  });
});
