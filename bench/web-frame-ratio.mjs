// The browser build's frame cost against the native one's: the same bot run of the simulator,
// native and compiled to WebAssembly (under node), in alternating runs. A short and a long run
// of each: the difference of their times over the difference of their frames is the cost of a
// frame without the start-up (loading, compiling the module). Each time is the fastest of the
// rounds (a busy machine only ever adds time). Prints both and their ratio.
//   node bench/web-frame-ratio.mjs NATIVE_SIM WASM_SIM_JS [ROUNDS]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [native, wasm, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg || 5);
if (!native || !wasm || !Number.isInteger(rounds) || rounds < 1) {
  console.error('usage: node bench/web-frame-ratio.mjs NATIVE_SIM WASM_SIM_JS [ROUNDS]');
  process.exit(2);
}
// Level 2 with the bot: it runs, shoots and is not decided within the long run.
const RUN = ['--start', '--player', 'bot', '--level', '2', '--seed', '7'];
const SHORT = 120, LONG = 1920;
const work = mkdtempSync(join(tmpdir(), 'gaterunner-frame-ratio-'));

function timed(command, frames, n) {
  const args = [...command.slice(1), ...RUN, '--frames', String(frames), '--data-dir', join(work, `d${n}`)];
  const begin = process.hrtime.bigint();
  const out = execFileSync(command[0], args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const seconds = Number(process.hrtime.bigint() - begin) / 1e9;
  const summary = JSON.parse(out.trim().split('\n').pop());
  return { seconds, frames: summary.frames };
}
const commands = { native: [native], wasm: [process.execPath, '--no-experimental-fetch', wasm] };
const best = { native: { short: Infinity, long: Infinity, frames: 0 }, wasm: { short: Infinity, long: Infinity, frames: 0 } };
let n = 0;
try {
  for (let r = 0; r < rounds; ++r) {
    for (const kind of r % 2 ? ['wasm', 'native'] : ['native', 'wasm']) {
      const short = timed(commands[kind], SHORT, ++n);
      const long = timed(commands[kind], LONG, ++n);
      if (long.frames <= short.frames) throw new Error(`${kind}: the long run ran ${long.frames} frames, the short ${short.frames}`);
      const b = best[kind];
      b.short = Math.min(b.short, short.seconds);
      b.long = Math.min(b.long, long.seconds);
      b.frames = long.frames - short.frames;
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
const cost = (b) => ((b.long - b.short) / b.frames) * 1e6;
const nat = cost(best.native), was = cost(best.wasm);
console.log(`frame cost, fastest of ${rounds} alternating rounds (${best.native.frames} frames beyond the short run):`);
for (const [kind, us] of [['native', nat], ['wasm', was]])
  console.log(`  ${kind.padEnd(6)} ${us.toFixed(1)} us a frame   (start-up and ${SHORT} frames: ${(best[kind].short * 1000).toFixed(0)} ms)`);
console.log(`  wasm / native = ${(was / nat).toFixed(2)}`);
