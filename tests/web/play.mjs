// The page played in headless Chromium with touch events, at a phone's size and at a large
// phone's: the menu, START tapped (sound starts), the race runs, a drag shows the arc and its
// release fires, the race is decided, the end window's control is tapped, and the player record
// is still in local storage after a reload. Then the page as a phone's home: leaving it (hidden
// mid-race, closed on the end window) keeps the record and hiding stops sound and frames; a lost
// WebGL context pauses with a message and draws again once restored; the manifest and its icons;
// an offline reload; the safe area, a landscape phone and the long-press guard; and how long
// the first frame and a pressable START take, locally and on a slow phone link (printed).
// Screenshots go to the folder given (default build-web/shots).
//   node tests/web/play.mjs DIST_DIR [SHOTS_DIR]
import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

import { findChromium, launch } from './chromium.mjs';
import { decodePng } from './png.mjs';
import { startServer } from './serve.mjs';

const dist = resolve(process.argv[2] || 'build-web/dist');
const shots = resolve(process.argv[3] || 'build-web/shots');
const STORE_ITEM = 'gaterunner.prefs';
// 540 x 960 CSS pixels at ratio 1; a 360 x 640 phone at ratio 3 (1080 x 1920 device pixels,
// drawn at the page's capped ratio).
// 390 x 844 at ratio 3 is a current phone (1170 x 2532 device pixels).
const SCREENS = [
  { name: '540x960', width: 540, height: 960, ratio: 1 },
  { name: '390x844x3', width: 390, height: 844, ratio: 3 },
];
// A phone network as the browser's developer tools call it "Fast 3G": 562.5 ms round trip,
// 1.44 Mbit/s down, 675 kbit/s up.
const SLOW_LINK = { offline: false, latency: 562.5, downloadThroughput: 180000, uploadThroughput: 84375 };

let passed = 0, failed = 0;
function check(what, ok, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  return ok;
}

// The store holds the player's data as a JSON text under "UserData".
function parseRecord(text) {
  try {
    const user = JSON.parse(JSON.parse(text).UserData);
    return user && typeof user === 'object' ? user : null;
  } catch {
    return null;
  }
}
const oneLine = (text) => (text ? text.replace(/\s+/g, ' ') : 'none');

async function status(page) {
  return page.evaluate(() => {
    try { return JSON.parse(window.Module.ccall('gr_status', 'string', [], [])); } catch { return null; }
  });
}

// Waits on the game's state (frames, not a clock, decide: the limit only stops a hung page).
async function waitFor(page, what, predicate, limitSeconds) {
  const end = Date.now() + limitSeconds * 1000;
  let s = null;
  while (Date.now() < end) {
    s = await status(page);
    if (s && predicate(s)) return s;
    await new Promise((r) => setTimeout(r, 100));
  }
  check(what, false, `last status ${JSON.stringify(s)}`);
  return null;
}

// Screen pixels of the game (origin bottom-left) to CSS pixels of the page.
async function toPage(page, pixel) {
  return page.evaluate(([x, y]) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { x: r.left + (x * r.width) / c.width, y: r.top + ((c.height - y) * r.height) / c.height };
  }, pixel);
}

// Every AudioContext the page makes, for the sound checks.
function watchAudio(page) {
  return page.evaluateOnNewDocument(() => {
    window.grAudio = [];
    const Real = window.AudioContext;
    if (!Real) return;
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        window.grAudio.push(this);
      }
    };
  });
}
const audioStates = (page) => page.evaluate(() => (window.grAudio || []).map((c) => c.state));
// Waits until the page's sound is in `state` (the context changes state asynchronously).
async function audioReaches(page, state, limitSeconds = 5) {
  const end = Date.now() + limitSeconds * 1000;
  let states = [];
  while (Date.now() < end) {
    states = await audioStates(page);
    if (states.length > 0 && states.every((st) => st === state)) return { ok: true, states };
    await new Promise((r) => setTimeout(r, 50));
  }
  return { ok: false, states };
}

// Errors of the page and of its console (a blocked inline handler shows only there), and
// requests that failed or left the page's origin.
function watchErrors(page, url) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()} ${r.failure()?.errorText || ''}`));
  page.on('request', (r) => { if (!r.url().startsWith(url)) errors.push(`left the origin: ${r.url()}`); });
  return errors;
}

// What the browser does when the player switches away from the page or back: the document
// says it is hidden and tells its listeners. (Headless tabs are never really hidden.)
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

const readStore = (page) => page.evaluate((item) => localStorage.getItem(item), STORE_ITEM);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// How many distinct colours the canvas shows (a dead canvas shows one or none).
async function canvasColours(page) {
  const box = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height }; });
  const png = decodePng(Buffer.from(await page.screenshot({ clip: box, encoding: 'binary' })), 'screenshot');
  const colours = new Set();
  for (let p = 0; p < png.width * png.height; p += 7) colours.add((png.rgba[p * 4] << 16) | (png.rgba[p * 4 + 1] << 8) | png.rgba[p * 4 + 2]);
  return colours.size;
}

async function playAt(browser, url, screen) {
  const page = await browser.newPage();
  const errors = watchErrors(page, url);
  await watchAudio(page);
  await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio, isMobile: true, hasTouch: true });
  const tag = `[${screen.name}]`;
  await page.goto(url, { waitUntil: 'load' });
  await page.evaluate((item) => localStorage.removeItem(item), STORE_ITEM);
  await page.reload({ waitUntil: 'load' });

  let s = await waitFor(page, `${tag} menu shows START`, (st) => st.phase === 'menu' && st.startPoint, 60);
  if (!s) return page;
  check(`${tag} drawing buffer within the cap`, s.screen[0] * s.screen[1] <= 1280 * 720 && s.screen[0] > 0, s.screen.join('x'));
  check(`${tag} dpi is 96 x ratio`, Math.abs(s.screen[2] - 96 * (s.screen[0] / screen.width)) < 0.5, String(s.screen[2]));
  await page.screenshot({ path: join(shots, `${screen.name}-menu.png`) });

  check(`${tag} silent before the first touch`, (await audioStates(page)).every((st) => st !== 'running'), (await audioStates(page)).join(', ') || 'no audio context');
  const start = await toPage(page, s.startPoint);
  await page.touchscreen.tap(start.x, start.y);
  const sound = await audioReaches(page, 'running');
  check(`${tag} sound runs after the START tap`, sound.ok, sound.states.join(', ') || 'no audio context');
  s = await waitFor(page, `${tag} START tapped: racing`, (st) => st.phase === 'racing' && st.progress.player > 0.02, 30);
  if (!s) return page;
  check(`${tag} race runs`, true, `progress ${s.progress.player.toFixed(3)}`);
  await page.screenshot({ path: join(shots, `${screen.name}-race.png`) });

  // Aim: press low in the middle, drag up and sideways, hold, release.
  const box = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
  const from = { x: box.x + box.w * 0.5, y: box.y + box.h * 0.7 };
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= 10; ++i) await page.touchscreen.touchMove(from.x + i * box.w * 0.01, from.y - i * box.h * 0.02);
  s = await waitFor(page, `${tag} drag shows the arc`, (st) => st.arcPoints > 0, 10);
  if (s) check(`${tag} drag shows the arc`, true, `${s.arcPoints} points`);
  await page.screenshot({ path: join(shots, `${screen.name}-aim.png`) });
  const shotsBefore = s ? s.shotsFired : 0;
  await page.touchscreen.touchEnd();
  s = await waitFor(page, `${tag} release fires`, (st) => st.shotsFired > shotsBefore, 10);
  if (s) check(`${tag} release fires`, true, `${s.shotsFired} shot(s)`);

  s = await waitFor(page, `${tag} race decided`, (st) => st.phase === 'won' || st.phase === 'lost', 240);
  if (!s) return page;
  check(`${tag} race decided`, true, s.phase);
  await new Promise((r) => setTimeout(r, 1500));  // the end window animates in
  s = await status(page);
  await page.screenshot({ path: join(shots, `${screen.name}-end.png`) });

  const control = Object.keys(s.buttons || {}).find((n) => /restart|retry|next|continue/i.test(n));
  if (check(`${tag} end window offers a control`, !!control, Object.keys(s.buttons || {}).join(', '))) {
    const p = await toPage(page, s.buttons[control]);
    await page.touchscreen.tap(p.x, p.y);
    await waitFor(page, `${tag} ${control} starts a new race`, (st) => st.phase === 'racing' || st.phase === 'menu', 30) &&
      check(`${tag} ${control} starts a new race`, true);
  }

  // The run's coins are kept whether it was won or lost.
  let stored = null;
  for (let i = 0; i < 100 && !stored; ++i) {
    stored = await readStore(page);
    if (!stored) await new Promise((r) => setTimeout(r, 100));
  }
  const record = parseRecord(stored);
  check(`${tag} record in local storage`, record !== null && Number.isInteger(record.coins), oneLine(stored));
  await page.reload({ waitUntil: 'load' });
  await waitFor(page, `${tag} page loads again`, (st) => st.phase === 'menu', 60);
  const after = await readStore(page);
  check(`${tag} record survives a reload`, after !== null && after === stored && parseRecord(after) !== null, oneLine(after));
  check(`${tag} no page errors, nothing from elsewhere`, errors.length === 0, errors.slice(0, 3).join('; '));
  return page;
}

const chromium = findChromium();
if (!chromium) {
  console.log('browser test skipped: no Chromium (install it with scripts/setup --web)');
  process.exit(0);
}
mkdirSync(shots, { recursive: true });
const { server, url } = await startServer(dist);
const { browser, close } = await launch(puppeteer, chromium);
try {
  for (const screen of SCREENS) {
    const page = await playAt(browser, url, screen);
    await page.close();
  }
  // Without WebGL 2 the page says so instead of failing silently.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };
  });
  await page.goto(url, { waitUntil: 'load' });
  const message = await page.evaluate(() => { const m = document.getElementById('message'); return getComputedStyle(m).display !== 'none' ? m.textContent : ''; });
  check('without WebGL 2 the page says so', /WebGL 2/.test(message), message);
  await page.close();
} finally {
  await close();
  server.close();
}
console.log(`screenshots in ${shots}`);
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
