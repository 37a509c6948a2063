// The page draws what the native simulator draws: the same moments (the menu, and the race a
// few seconds after START) at 540 x 960, taken from the page with its clock held and stepped
// 1/60 s a frame (the page's gr-test-clock hook) and from the simulator at the same game time,
// compared pixel by pixel. The two renderers (Chromium's SwiftShader and Mesa) rasterise
// edges and round shading differently, so a pixel may differ by a little; what counts as a
// difference, and how many of them pass, is set below from measured runs.
//   node tests/web/same-picture.mjs NATIVE_SIM DIST_DIR [OUT_DIR]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

import { findChromium, launch } from './chromium.mjs';
import { decodePng, encodePng } from './png.mjs';
import { startServer } from './serve.mjs';

const [native, distArg, outArg] = process.argv.slice(2);
if (!native || !distArg) {
  console.error('usage: node same-picture.mjs NATIVE_SIM DIST_DIR [OUT_DIR]');
  process.exit(2);
}
const dist = resolve(distArg);
const out = resolve(outArg || 'build-web/same-picture');
const WIDTH = 540, HEIGHT = 960;
// A channel differing by more than TOLERANCE (of 255) makes the pixel a differing one; at most
// MAX_DIFFERING of the pixels may be. Measured: the same moment differs in 0.32% (menu) and
// 0.15% (race) of the pixels, along edges, shadow borders and the blended panels (mean 0.18 and
// 0.07, max 138); the race one frame (1/60 s) apart differs in 2.8%, a tenth of a second in 5.2%.
const TOLERANCE = 16;
const MAX_DIFFERING = 0.01;
const MOMENTS = [
  { name: 'menu', seconds: 2, start: false },
  { name: 'race', seconds: 5, start: true },
];

let passed = 0, failed = 0;
function check(what, ok, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  return ok;
}

function nativePicture(moment, work) {
  const file = join(work, `${moment.name}-native.png`);
  const data = join(work, `data-${moment.name}`);
  execFileSync(native, [...(moment.start ? ['--start'] : []), '--seconds', String(moment.seconds),
    '--screenshot', `${file}@${moment.seconds}`, '--size', `${WIDTH}x${HEIGHT}`, '--seed', '0', '--data-dir', data],
  { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, GATERUNNER_DATA_DIR: data } });
  try {
    return readFileSync(file);
  } catch {
    return null;  // the simulator found no GLES 3 context and said so
  }
}

// The page's frames, stepped from here. The start control is tapped as the simulator's
// --start does: pressed on the frame after it first shows, released on the one after that.
async function pagePicture(browser, url, moment) {
  const context = await browser.createBrowserContext();  // a fresh local storage: level 1
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setViewport({ width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await page.goto(`${url}?gr-test-clock`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: 60000 });
  const step = (frames) => page.evaluate((n) => {
    const ran = window.Module.ccall('gr_test_step', 'number', ['number'], [n]);
    return { ran, status: JSON.parse(window.Module.ccall('gr_status', 'string', [], [])) };
  }, frames);
  await page.evaluate(() => {
    window.grTouches = 0;
    window.addEventListener('touchstart', () => ++window.grTouches, { capture: true });
    window.addEventListener('touchend', () => ++window.grTouches, { capture: true });
  });
  const touched = (n) => page.waitForFunction((k) => window.grTouches >= k, { timeout: 10000 }, n);
  let s = await step(1);
  if (!check(`[${moment.name}] the page's clock is held for the test`, s.ran === 1, `gr_test_step gave ${s.ran}`)) return null;
  if (moment.start) {
    while (!s.status.startPoint && s.status.time < moment.seconds) s = await step(1);
    const [x, y] = s.status.startPoint || [0, 0];
    await page.touchscreen.touchStart(x, HEIGHT - y);  // ratio 1: canvas pixels are CSS pixels
    await touched(1);
    await step(1);
    await page.touchscreen.touchEnd();
    await touched(2);
  }
  // The picture is read in the same task as the frame that drew it.
  const shot = await page.evaluate((seconds) => {
    let st = JSON.parse(window.Module.ccall('gr_status', 'string', [], []));
    while (st.time < seconds) {
      window.Module.ccall('gr_test_step', 'number', ['number'], [1]);
      st = JSON.parse(window.Module.ccall('gr_status', 'string', [], []));
    }
    return { png: document.getElementById('canvas').toDataURL('image/png'), status: st };
  }, moment.seconds);
  if (moment.start) check(`[${moment.name}] the race runs in the page`, shot.status.phase === 'racing', shot.status.phase);
  check(`[${moment.name}] no page errors`, errors.length === 0, errors.slice(0, 3).join('; '));
  await context.close();
  return Buffer.from(shot.png.slice(shot.png.indexOf(',') + 1), 'base64');
}

function compare(a, b) {
  const n = a.width * a.height;
  let sum = 0, max = 0, differing = 0;
  const diff = Buffer.alloc(n * 4, 255);
  for (let p = 0; p < n; ++p) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.rgba[p * 4 + c] - b.rgba[p * 4 + c]);
      sum += d;
      if (d > worst) worst = d;
    }
    if (worst > max) max = worst;
    if (worst > TOLERANCE) ++differing;
    const shade = 255 - Math.min(255, worst * 4);  // darker where they differ more
    diff.fill(shade, p * 4, p * 4 + 3);
  }
  return { mean: sum / (n * 3), max, differing: differing / n, diff: { width: a.width, height: a.height, rgba: diff } };
}

const chromium = findChromium();
if (!chromium) {
  console.log('picture comparison skipped: no Chromium (install it with scripts/setup --web)');
  process.exit(0);
}
mkdirSync(out, { recursive: true });
const work = mkdtempSync(join(tmpdir(), 'gaterunner-same-picture-'));
const { server, url } = await startServer(dist);
const { browser, close } = await launch(puppeteer, chromium);
try {
  for (const moment of MOMENTS) {
    const nativePng = nativePicture(moment, work);
    if (!nativePng) {
      console.log(`[${moment.name}] skipped: the native simulator cannot render on this machine (no GLES 3 context)`);
      continue;
    }
    const pagePng = await pagePicture(browser, url, moment);
    if (!pagePng) continue;
    writeFileSync(join(out, `${moment.name}-native.png`), nativePng);
    writeFileSync(join(out, `${moment.name}-page.png`), pagePng);
    const a = decodePng(nativePng, `${moment.name}-native.png`), b = decodePng(pagePng, `${moment.name}-page.png`);
    if (!check(`[${moment.name}] same size`, a.width === b.width && a.height === b.height, `native ${a.width}x${a.height}, page ${b.width}x${b.height}`)) continue;
    const r = compare(a, b);
    writeFileSync(join(out, `${moment.name}-diff.png`), encodePng(r.diff));
    check(`[${moment.name}] the page draws what the simulator draws at ${moment.seconds} s`, r.differing <= MAX_DIFFERING,
      `mean ${r.mean.toFixed(2)}, max ${r.max}, ${(r.differing * 100).toFixed(2)}% of pixels differ by more than ${TOLERANCE}`);
  }
  // Without the query the hook does nothing and the page keeps its own frames.
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: 60000 });
  const frame = () => page.evaluate(() => JSON.parse(window.Module.ccall('gr_status', 'string', [], [])).frame);
  const ran = await page.evaluate(() => window.Module.ccall('gr_test_step', 'number', ['number'], [5]));
  const before = await frame();
  await page.waitForFunction((f) => JSON.parse(window.Module.ccall('gr_status', 'string', [], [])).frame > f + 2, { timeout: 30000 }, before).catch(() => {});
  check('a page opened without gr-test-clock runs its own frames and ignores gr_test_step', ran === -1 && (await frame()) > before + 2,
    `gr_test_step gave ${ran}`);
  await page.close();
} finally {
  await close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`pictures in ${out}`);
console.log(`same picture: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
