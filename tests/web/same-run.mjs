// The simulator compiled to WebAssembly (under node) and the native one give the same JSON
// summary, stateHash included, for the same options and the same replay file.
//   node tests/web/same-run.mjs NATIVE_SIM WASM_SIM_JS
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [native, wasm] = process.argv.slice(2);
if (!native || !wasm) {
  console.error('usage: node same-run.mjs NATIVE_SIM WASM_SIM_JS');
  process.exit(2);
}
const work = mkdtempSync(join(tmpdir(), 'gaterunner-same-run-'));
const replay = join(work, 'bot-run.json');
// `exact`: the whole summary, stateHash included, must match. The physics library turns spinning
// bodies with the C library's sin, cos and pow, whose last bit differs between the desktop's C
// library and the page's; once an explosion sets props spinning (level 1's bombs, about 9 s in)
// the two worlds drift apart by rounding. Those runs must still play the same game: outcome,
// frames, shots, coins, record and progress.
const RUNS = [
  { args: ['--start', '--frames', '300'], exact: true },
  { args: ['--start', '--player', 'bot', '--frames', '500', '--record', replay], exact: true },  // shoots
  { args: ['--player', `replay:${replay}`], exact: true },
  { args: ['--start', '--player', 'bot', '--level', '2', '--seed', '7', '--frames', '900'], exact: true },
  { args: ['--start', '--seconds', '40'], exact: true },  // an idle player loses: the race is decided
  { args: ['--start', '--player', 'bot', '--level', '1'], exact: false },  // bombs go off: props spin
];
const PLAY = ['outcome', 'phase', 'level', 'frames', 'shotsFired', 'pickedUpCoins', 'record'];

// The last line is the summary; each run gets a fresh data folder (the record starts empty).
function run(label, command, args, n) {
  const data = join(work, `${label}-${n}`);
  // --data-dir, not the environment: the wasm build does not see node's environment.
  const out = execFileSync(command[0], [...command.slice(1), ...args, '--data-dir', data], {
    env: { ...process.env, GATERUNNER_DATA_DIR: data }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'],
  });
  return out.trim().split('\n').pop();
}

let passed = 0, failed = 0;
try {
  RUNS.forEach(({ args, exact }, n) => {
    // The wasm run replays the file the native run recorded, never one of its own.
    const wasmArgs = args.includes('--record') ? args.slice(0, args.indexOf('--record')) : args;
    const a = run('native', [native], args, n);
    const b = run('wasm', ['node', '--no-experimental-fetch', wasm], wasmArgs, n);
    // Only the native run wrote a recording, and says so.
    const na = JSON.parse(a), nb = JSON.parse(b);
    delete na.recording;
    const pick = (o) => (exact ? o : Object.fromEntries(PLAY.map((k) => [k, o[k]])));
    const same = JSON.stringify(pick(na)) === JSON.stringify(pick(nb)) && na.stateHash !== undefined;
    if (same) ++passed; else ++failed;
    console.log(`${same ? 'ok  ' : 'FAIL'} ${args.join(' ')}${exact ? '' : ' (same game, not the same bits)'}`);
    if (!same) console.log(`  native: ${a}\n  wasm:   ${b}`);
    else console.log(`  ${a}`);
  });
} finally {
  rmSync(work, { recursive: true, force: true });
}
console.log(`same-run: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
