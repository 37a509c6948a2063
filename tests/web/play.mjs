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


// A phone page with touch, fresh storage (its own browser context: no record, no worker).
async function freshPage(browser, url, screen, { query = '' } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = watchErrors(page, url);
  await watchAudio(page);
  await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio, isMobile: true, hasTouch: true });
  await page.goto(url + query, { waitUntil: 'load' });
  return { context, page, errors };
}

async function tapStart(page, tag) {
  const s = await waitFor(page, `${tag} menu shows START`, (st) => st.phase === 'menu' && st.startPoint, 60);
  if (!s) return null;
  const start = await toPage(page, s.startPoint);
  await page.touchscreen.tap(start.x, start.y);
  return waitFor(page, `${tag} START tapped: racing`, (st) => st.phase === 'racing' && st.progress.player > 0.01, 30);
}

// Hidden mid-race: the record is written then, sound and frames stop; shown again: no second
// save, sound and frames go on.
async function leaveMidRace(browser, url) {
  const tag = '[hidden mid-race]';
  const { context, page, errors } = await freshPage(browser, url, SCREENS[1]);
  try {
    if (!(await tapStart(page, tag))) return;
    await sleep(1000);
    // (The one-time hint keeps its own key as soon as it shows: only the record counts here.)
    check(`${tag} no record stored before leaving`, parseRecord(await readStore(page)) === null, oneLine(await readStore(page)));
    await setHidden(page, true);
    const stored = await readStore(page);
    check(`${tag} record in local storage once hidden`, parseRecord(stored) !== null && Number.isInteger(parseRecord(stored).coins), oneLine(stored));
    const paused = await audioReaches(page, 'suspended');
    check(`${tag} sound suspended while hidden`, paused.ok, paused.states.join(', ') || 'no audio context');
    const f0 = (await status(page)).frame;
    await sleep(500);
    const f1 = (await status(page)).frame;
    check(`${tag} no frames while hidden`, f1 === f0, `frame ${f0} -> ${f1}`);
    await page.evaluate((item) => localStorage.removeItem(item), STORE_ITEM);
    await setHidden(page, false);
    const resumed = await audioReaches(page, 'running');
    check(`${tag} sound runs again when shown`, resumed.ok, resumed.states.join(', '));
    const s = await waitFor(page, `${tag} frames go on when shown`, (st) => st.frame > f1 + 10, 10);
    if (s) check(`${tag} frames go on when shown`, true, `frame ${f1} -> ${s.frame}`);
    check(`${tag} no second save on return`, (await readStore(page)) === null, oneLine(await readStore(page)));
    // A second leave saves again.
    await setHidden(page, true);
    check(`${tag} a second leave saves again`, parseRecord(await readStore(page)) !== null, oneLine(await readStore(page)));
    check(`${tag} no page errors`, errors.length === 0, errors.slice(0, 3).join('; '));
  } finally {
    await context.close();
  }
}

// Closed on the end window (nothing tapped there): the page going away keeps the record. The
// page's clock is stepped from here, so the idle player's race is decided in a few seconds.
async function closeOnEndWindow(browser, url) {
  const tag = '[closed on the end window]';
  const screen = { width: 540, height: 960, ratio: 1 };
  const { context, page } = await freshPage(browser, url, screen, { query: '?gr-test-clock' });
  try {
    await page.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: 60000 });
    const step = (n) => page.evaluate((k) => {
      window.Module.ccall('gr_test_step', 'number', ['number'], [k]);
      return JSON.parse(window.Module.ccall('gr_status', 'string', [], []));
    }, n);
    let s = await step(1);
    while (!s.startPoint && s.time < 10) s = await step(1);
    const [x, y] = s.startPoint || [0, 0];
    await page.touchscreen.touchStart(x, screen.height - y);
    await step(1);
    await page.touchscreen.touchEnd();
    for (let i = 0; i < 60 && s.phase !== 'won' && s.phase !== 'lost'; ++i) s = await step(120);
    if (!check(`${tag} the idle race is decided`, s.phase === 'won' || s.phase === 'lost', s.phase)) return;
    s = await step(120);  // the end window shows
    // (The one-time hint keeps its own key as soon as it shows: only the record counts here.)
    check(`${tag} no record stored before closing`, parseRecord(await readStore(page)) === null, oneLine(await readStore(page)));
    await page.close();  // the tab goes away: pagehide
    const reader = await context.newPage();
    await reader.goto(url + 'sw.js');  // the same origin, without starting the game
    const stored = await readStore(reader);
    check(`${tag} record in local storage after closing`, parseRecord(stored) !== null && Number.isInteger(parseRecord(stored).coins), oneLine(stored));
  } finally {
    await context.close();
  }
}

// WEBGL_lose_context: the game pauses with a message, and after the restore draws again and
// goes on where it was.
async function lostContext(browser, url) {
  const tag = '[lost context]';
  const { context, page, errors } = await freshPage(browser, url, SCREENS[0]);
  try {
    if (!(await tapStart(page, tag))) return;
    await sleep(500);
    const before = await canvasColours(page);
    await page.evaluate(() => {
      window.grLose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.grLose.loseContext();
    });
    await sleep(300);
    const message = await page.evaluate(() => { const m = document.getElementById('message'); return getComputedStyle(m).display !== 'none' ? m.textContent : ''; });
    check(`${tag} the page says the game is paused`, /paused/i.test(message), oneLine(message));
    const s0 = await status(page);
    await sleep(500);
    const s1 = await status(page);
    check(`${tag} no frames while lost`, s1.frame === s0.frame, `frame ${s0.frame} -> ${s1.frame}`);
    await page.evaluate(() => window.grLose.restoreContext());
    const s2 = await waitFor(page, `${tag} frames go on after the restore`, (st) => st.frame > s1.frame + 20, 20);
    if (!s2) return;
    check(`${tag} the race goes on where it was`, s2.level === s1.level && s2.progress.player >= s1.progress.player && s2.phase !== 'menu',
      `level ${s1.level} -> ${s2.level}, progress ${s1.progress.player.toFixed(3)} -> ${s2.progress.player.toFixed(3)}, ${s2.phase}`);
    const hidden = await page.evaluate(() => getComputedStyle(document.getElementById('message')).display === 'none');
    check(`${tag} the message is gone`, hidden);
    const after = await canvasColours(page);
    check(`${tag} the canvas draws again`, after > 100 && after >= before / 4, `${before} colours before, ${after} after`);
    await page.screenshot({ path: join(shots, 'restored-context.png') });
    check(`${tag} no page errors`, errors.length === 0, errors.slice(0, 3).join('; '));
  } finally {
    await context.close();
  }
}

// The manifest and its icons; the worker caches the page and an offline reload plays.
async function installAndOffline(browser, url) {
  const tag = '[installable, offline]';
  const { context, page, errors } = await freshPage(browser, url, SCREENS[1]);
  try {
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      if (!link) return { error: 'no manifest link' };
      const r = await fetch(link.href);
      const text = await r.text();
      try {
        const m = JSON.parse(text);
        const icons = [];
        for (const icon of m.icons || []) {
          const got = await fetch(new URL(icon.src, link.href));
          const bytes = new Uint8Array(await got.arrayBuffer());
          const png = bytes.length > 24 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47;
          const dv = new DataView(bytes.buffer);
          icons.push({ ...icon, status: got.status, type: got.headers.get('content-type'), size: png ? `${dv.getUint32(16)}x${dv.getUint32(20)}` : 'not a PNG' });
        }
        return { manifest: m, icons };
      } catch (e) {
        return { error: `${r.status} ${String(e)}: ${text.slice(0, 80)}` };
      }
    });
    if (check(`${tag} the manifest parses`, !manifest.error, manifest.error || '')) {
      const m = manifest.manifest;
      check(`${tag} the manifest names the game and how it shows`, m.name === 'Gate Runner' && !!m.short_name && ['standalone', 'fullscreen'].includes(m.display) &&
        /^portrait/.test(m.orientation) && /^#[0-9a-f]{6}$/i.test(m.theme_color) && /^#[0-9a-f]{6}$/i.test(m.background_color) && !!m.start_url,
      `${m.display}, ${m.orientation}, ${m.theme_color}, ${m.background_color}`);
      const served = manifest.icons.filter((i) => i.status === 200 && i.type === 'image/png' && i.size === i.sizes);
      const has = (size, purpose) => served.some((i) => i.sizes === size && (i.purpose || 'any').split(' ').includes(purpose));
      check(`${tag} icons of 192 and 512 px are served, one maskable`, has('192x192', 'any') && has('512x512', 'any') && has('512x512', 'maskable'),
        manifest.icons.map((i) => `${i.sizes} ${i.purpose} ${i.status} ${i.size}`).join('; '));
    }
    const favicon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="icon"]');
      return (await fetch(link ? link.href : 'favicon.ico')).status;
    });
    check(`${tag} the page's icon is served`, favicon === 200, String(favicon));
    // The worker takes the page over once it has cached the build.
    const controlled = await page.evaluate(async () => {
      if (!navigator.serviceWorker) return 'no service worker support';
      await Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 30000))]);
      for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 100));
      return navigator.serviceWorker.controller ? 'controlled' : 'no controller';
    });
    check(`${tag} the offline worker controls the page`, controlled === 'controlled', controlled);
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' }).catch((e) => errors.push(`offline reload: ${e.message}`));
    const s = await waitFor(page, `${tag} an offline reload reaches the menu`, (st) => st.phase === 'menu' && st.startPoint, 60);
    if (s) check(`${tag} an offline reload reaches the menu`, true);
    await page.setOfflineMode(false);
    check(`${tag} no page errors`, errors.length === 0, errors.slice(0, 3).join('; '));
  } finally {
    await context.close();
  }
}

// The safe area reaches the canvas; a landscape phone gets a clear hint; the long press opens
// no menu.
async function edges(browser, url) {
  const tag = '[edges]';
  const { context, page, errors } = await freshPage(browser, url, SCREENS[1]);
  try {
    await waitFor(page, `${tag} menu shows START`, (st) => st.phase === 'menu' && st.startPoint, 60);
    const guarded = await page.evaluate(() => {
      const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(e);
      return e.defaultPrevented;
    });
    check(`${tag} a long press opens no menu`, guarded);
    check(`${tag} no inline handlers (the page's policy blocks them)`, await page.evaluate(() => ![...document.querySelectorAll('*')].some((el) => [...el.attributes].some((a) => /^on/i.test(a.name)))));
    const cdp = await page.createCDPSession();
    let inset = null;
    try {
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
      await sleep(300);
      inset = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { top: r.top, bottom: innerHeight - r.bottom }; });
    } catch (e) {
      console.log(`     ${tag} safe-area override not available here: ${e.message}`);
    }
    if (inset) {
      check(`${tag} the canvas keeps out of the notch and the home indicator`, inset.top >= 47 && inset.bottom >= 34, `${inset.top} px top, ${inset.bottom} px bottom`);
      const s = await waitFor(page, `${tag} the game follows the smaller canvas`, (st) => st.startPoint && st.screen[1] > 0, 10);
      await page.screenshot({ path: join(shots, '390x844x3-notch-menu.png') });
      if (s) check(`${tag} START still pressable inside the safe area`, true);
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} }).catch(() => {});
    }
    check(`${tag} no page errors`, errors.length === 0, errors.slice(0, 3).join('; '));
  } finally {
    await context.close();
  }
  // Landscape: the game is drawn for portrait; a phone held sideways is asked to turn.
  const land = { name: '844x390', width: 844, height: 390, ratio: 3 };
  const { context: c2, page: p2 } = await freshPage(browser, url, land);
  try {
    // The game waits from its first frame on: its module is running, its clock is not.
    await p2.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: 60000 });
    await sleep(500);
    await p2.screenshot({ path: join(shots, `${land.name}-menu.png`) });
    const hint = await p2.evaluate(() => { const r = document.getElementById('rotate'); return getComputedStyle(r).display !== 'none' ? r.textContent.trim() : ''; });
    check(`[${land.name}] a landscape phone is asked to turn upright`, /upright/i.test(hint), hint || 'no hint');
    const f0 = (await status(p2)).frame;
    await sleep(500);
    check(`[${land.name}] the game waits while the hint shows`, (await status(p2)).frame === f0);
    await p2.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const gone = await p2.evaluate(() => getComputedStyle(document.getElementById('rotate')).display === 'none');
    check(`[${land.name}] turned upright the hint goes`, gone);
    if (await tapStart(p2, `[${land.name}]`)) {
      await p2.setViewport({ width: land.width, height: land.height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await sleep(300);
      const f1 = (await status(p2)).frame;
      await sleep(500);
      check(`[${land.name}] a race turned sideways waits`, (await status(p2)).frame === f1);
      await p2.screenshot({ path: join(shots, `${land.name}-race.png`) });
    }
  } finally {
    await c2.close();
  }
}

// How long the first frame and a pressable START take, from the navigation's start: locally
// and on a slow phone link, first visit and returning (from the worker's cache). Printed; the
// limits only catch a page that never starts.
async function startTimes(browser, url) {
  for (const link of [null, SLOW_LINK]) {
    const ctx = await browser.createBrowserContext();
    try {
      const times = [];
      for (const visit of ['first visit', 'returning']) {
        const p = await ctx.newPage();
        await p.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        const cdp = await p.createCDPSession();
        await cdp.send('Network.enable');
        if (link) await cdp.send('Network.emulateNetworkConditions', link);
        const moment = (what) => p.waitForFunction((w) => {
          try {
            const st = JSON.parse(window.Module.ccall('gr_status', 'string', [], []));
            return (w === 'frame' ? st.frame >= 1 : !!st.startPoint) ? performance.now() : false;
          } catch { return false; }
        }, { polling: 10, timeout: 120000 }, what).then((h) => h.jsonValue());
        await p.goto(url, { waitUntil: 'domcontentloaded' });
        const frame = await moment('frame');
        const start = await moment('start');
        const bytes = await p.evaluate(() => performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation')).reduce((n, e) => n + (e.transferSize || 0), 0));
        times.push(`${visit}: first frame ${(frame / 1000).toFixed(2)} s, START ${(start / 1000).toFixed(2)} s, ${(bytes / 1024).toFixed(0)} KB over the network`);
        check(`[start, ${link ? 'slow link' : 'local'}, ${visit}] the page starts`, start > 0);
        if (visit === 'first visit') {
          // The returning visit comes after the worker took the page over (30 s at most).
          await p.evaluate(async () => {
            if (!navigator.serviceWorker) return;
            await Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 20000))]);
            for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 100));
          });
        }
        await p.close();
      }
      console.log(`     ${link ? 'slow phone link (562 ms round trip, 1.44 Mbit/s)' : 'local'}: ${times.join('; ')}`);
    } finally {
      await ctx.close();
    }
  }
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
  // Each part on its own: one that throws is a failure, and the others still run.
  for (const part of [leaveMidRace, closeOnEndWindow, lostContext, installAndOffline, edges, startTimes]) {
    try {
      await part(browser, url);
    } catch (e) {
      check(`${part.name} ran to its end`, false, String(e && e.message ? e.message : e).split('\n')[0]);
    }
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
