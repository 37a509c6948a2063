// Runs the test programs compiled to WebAssembly under node, several at once, as ctest lists
// them in the browser build folder (label "web"). Prints one line per program and what was
// skipped with its reason; the full output of a program that fails.
//   node tests/web/unit.mjs BUILD_WEB_DIR [JOBS]
import { execFileSync, spawn } from 'node:child_process';
import { cpus } from 'node:os';

const build = process.argv[2];
const jobs = Math.max(1, Number(process.argv[3] || process.env.GR_JOBS || cpus().length) || 1);
if (!build) {
  console.error('usage: node unit.mjs BUILD_WEB_DIR [JOBS]');
  process.exit(2);
}
// A program that takes longer than this has hung: it is stopped and fails.
const LIMIT_SECONDS = 900;

const listed = JSON.parse(execFileSync('ctest', ['--test-dir', build, '-L', '^web$', '--show-only=json-v1'], { encoding: 'utf8', maxBuffer: 1 << 24 }));
const programs = listed.tests.map((t) => {
  const env = {};
  for (const p of t.properties || [])
    if (p.name === 'ENVIRONMENT') for (const kv of p.value) { const i = kv.indexOf('='); env[kv.slice(0, i)] = kv.slice(i + 1); }
  return { name: t.name, command: t.command, env };
});
if (programs.length === 0) {
  console.error(`no test programs in ${build} (configure it with GR_TESTS=ON, build gr_web_tests)`);
  process.exit(1);
}

function runOne(p) {
  return new Promise((done) => {
    const started = Date.now();
    const child = spawn(p.command[0], p.command.slice(1), { env: { ...process.env, ...p.env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { out += d; });
    const timer = setTimeout(() => { out += `\n(stopped after ${LIMIT_SECONDS} s)\n`; child.kill('SIGKILL'); }, LIMIT_SECONDS * 1000);
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      done({ ...p, code, signal, out, seconds: (Date.now() - started) / 1000 });
    });
  });
}

// The reason googletest prints between "Skipped" and "[  SKIPPED ] name".
function skipReasons(out) {
  const reasons = [];
  const lines = out.split('\n');
  for (let i = 0; i < lines.length; ++i) {
    if (!/: Skipped$/.test(lines[i])) continue;
    const text = [];
    for (++i; i < lines.length && !lines[i].startsWith('[  SKIPPED ]'); ++i) text.push(lines[i].trim());
    reasons.push(text.join(' ').trim() || '(no reason given)');
  }
  return reasons;
}

const started = Date.now();
const results = [];
let next = 0;
async function worker() {
  while (next < programs.length) {
    const p = programs[next++];
    const r = await runOne(p);
    const m = r.out.match(/^\[node\] ran=(\d+) passed=(\d+) failed=(\d+) skipped=(\d+) left-out=(\d+)$/m);
    r.counts = m ? { ran: +m[1], passed: +m[2], failed: +m[3], skipped: +m[4], leftOut: +m[5] } : null;
    r.ok = r.code === 0 && r.counts && r.counts.failed === 0;
    results.push(r);
    const c = r.counts;
    console.log(`${r.ok ? 'ok  ' : 'FAIL'} ${r.name.padEnd(24)} ${c ? `${c.passed} passed, ${c.skipped} skipped, ${c.leftOut} left out` : `ended without its counts (exit ${r.code ?? r.signal})`}  ${r.seconds.toFixed(1)} s`);
    if (!r.ok) console.log(r.out.split('\n').map((l) => `  | ${l}`).join('\n'));
  }
}
await Promise.all(Array.from({ length: Math.min(jobs, programs.length) }, worker));

const total = { ran: 0, passed: 0, failed: 0, skipped: 0, leftOut: 0 };
const skipped = new Map(), leftOut = new Map();
for (const r of results) {
  if (r.counts) for (const k of Object.keys(total)) total[k] += r.counts[k];
  for (const reason of skipReasons(r.out)) skipped.set(reason, (skipped.get(reason) || 0) + 1);
  for (const m of r.out.matchAll(/^\[ LEFT OUT \] \S+ \(under node: (.*)\)$/gm)) leftOut.set(m[1], (leftOut.get(m[1]) || 0) + 1);
}
for (const [reason, n] of skipped) console.log(`  skipped by the test (${n}): ${reason}`);
for (const [reason, n] of leftOut) console.log(`  left out under node (${n}): ${reason}`);
const failed = results.filter((r) => !r.ok).length;
console.log(`== node: ${results.length} programs, ${total.passed} tests passed, ${total.failed} failed, ` +
            `${total.skipped} skipped by the test, ${total.leftOut} left out; ${((Date.now() - started) / 1000).toFixed(0)} s with ${jobs} at once`);
process.exit(failed ? 1 : 0);
